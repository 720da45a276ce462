/*
 * Runs one discovery pass. Targets are gathered from the service browse list, then the names, then
 * the ranges, into a list that keeps each host and port once; all of them are probed together, and
 * the servers that answered are written to the server list in a single call. A malformed name or
 * range is reported and left out, and changes only the exit code. A line for each answering target
 * is printed only once the list is written, followed by a closing count.
 */
#include "peers/console/discovery/discovery.h"

#include <set>
#include <string>
#include <vector>

#include "peers/console/discovery/probe.h"
#include "peers/console/discovery/service_browse.h"
#include "peers/console/discovery/server_list/server_list.h"
#include "peers/console/discovery/targets.h"

namespace discovery {
namespace {

// Targets in the order given, each host and port once (hosts without regard to case).
class TargetList {
 public:
  void Add(ProbeTarget target) {
    // The first target with a given key is kept, so the order of the Add calls decides which
    // spelling of a host survives.
    if (seen_.insert(serverlist::ListName(target.host) + ":" + std::to_string(target.port)).second) {
      targets_.push_back(std::move(target));
    }
  }
  const std::vector<ProbeTarget>& targets() const { return targets_; }

 private:
  std::set<std::string> seen_;
  std::vector<ProbeTarget> targets_;
};

std::string Endpoint(const ProbeTarget& target) { return target.host + ":" + std::to_string(target.port); }

// A version is shown in the report: printable characters only, and not many.
std::string Printable(const std::string& text) {
  std::string out;
  // Any byte outside printable ASCII becomes '?', and text past 32 characters is dropped.
  for (char c : text.substr(0, 32)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

bool GatherTargets(const Options& options, TargetList& list, std::ostream& out) {
  if (options.browse) {
    std::string note;
    for (ProbeTarget& target : BrowseServices(options.browseMs, note)) list.Add(std::move(target));
    // The browse note is printed whether or not the browse found any servers.
    if (!note.empty()) out << note << ".\n";
  }
  bool ok = true;
  for (const std::string& name : options.names) {
    ProbeTarget target;
    std::string error;
    if (ParseNameTarget(name, options.port, target, error)) {
      list.Add(std::move(target));
    } else {
      out << "Left out: " << error << ".\n";
      ok = false;
    }
  }
  for (const std::string& range : options.ranges) {
    std::vector<ProbeTarget> targets;
    std::string error;
    if (ExpandRange(range, options.port, targets, error)) {
      for (ProbeTarget& target : targets) list.Add(std::move(target));
    } else {
      out << "Left out: " << error << ".\n";
      ok = false;
    }
  }
  // False when any name or range was malformed, even though the well-formed ones were added.
  return ok;
}

}  // namespace

int RunDiscovery(const Options& options, std::ostream& out) {
  TargetList list;
  bool allTaken = GatherTargets(options, list, out);
  const std::vector<ProbeTarget>& targets = list.targets();
  if (targets.empty()) {
    out << "Nothing to probe: give names or ranges (see --help).\n";
    // An empty list is still kDone, unless a malformed argument is what emptied it.
    return allTaken ? kDone : kBadArgument;
  }
  // Results are read by the index of their target, one for each.
  std::vector<ProbeResult> results = ProbeAll(targets, options.timeoutMs, options.parallel);

  // A server reached under two names (its name and its address) is listed once, by
  // the first: browse list and names come before ranges.
  std::vector<serverlist::ServerEntry> entries;
  std::vector<size_t> answered;
  std::set<std::string> endpoints;
  for (size_t i = 0; i < targets.size(); ++i) {
    const ProbeResult& result = results[i];
    if (!result.answered) {
      if (options.verbose) out << Endpoint(targets[i]) << " ... no answer: " << result.failure << "\n";
      continue;
    }
    // Two targets that resolve to the same address and port are the same server; the later one is
    // reported and left out.
    if (!endpoints.insert(result.address + ":" + std::to_string(targets[i].port)).second) {
      out << Endpoint(targets[i]) << " ... Version: " << Printable(result.version)
          << " ... reached under another name already\n";
      continue;
    }
    // entries and answered grow together, and added is read by the same index k below, so
    // AddServers is taken to give one result per entry, in order.
    entries.push_back({targets[i].host, std::to_string(targets[i].port), ""});
    answered.push_back(i);
  }

  std::vector<serverlist::AddResult> added;
  std::string error;
  if (!serverlist::AddServers(entries, added, error)) {
    out << error << ".\n";
    // When the list cannot be written, no per-server lines are printed at all.
    return kListNotWritten;
  }
  size_t addedCount = 0;
  for (size_t k = 0; k < answered.size(); ++k) {
    out << Endpoint(targets[answered[k]]) << " ... Version: " << Printable(results[answered[k]].version);
    if (added[k].outcome == serverlist::AddResult::Outcome::kAdded) {
      out << " ... added as " << added[k].subkey << "\n";
      ++addedCount;
    } else {
      out << " ... in the server list already\n";
    }
  }
  // Example: one target gives "Probed 1 address: ...", and any other count gives "addresses".
  out << "Probed " << targets.size() << (targets.size() == 1 ? " address" : " addresses") << ": "
      << answered.size() << " answered, " << addedCount << " added to the server list.\n";
  return allTaken ? kDone : kBadArgument;
}

}  // namespace discovery
