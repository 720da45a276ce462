/*
 * Runs the background query of one server and builds its health answer. ProbeServer opens a
 * connection of its own under a HostClaim. While that claim lives, WaitForFleetProbe keeps another
 * connect to the same host waiting. ProbeConnectedServer instead reuses a connection id it is
 * given. Both start from Unanswered and fill in reachability, version and error; ReadFigures adds
 * users, drive figures and messages.
 */
#include "plugin/fleet/fleet_probe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_settings.h"
#include "plugin/fleet/search_index.h"

namespace {

// The hosts the probes hold connections to, by folded name.
struct ProbeHosts {
  std::mutex lock;
  std::condition_variable released;
  // This is a multiset because two probes may hold the same folded host at once, and a waiter must
  // wait until no entry for the host is left.
  std::multiset<std::string> held;
};
ProbeHosts& Hosts() {
  static ProbeHosts* hosts = new ProbeHosts;  // probes may end after static destruction began
  return *hosts;
}

// Holds `host` in ProbeHosts for its lifetime.
class HostClaim {
 public:
  // Names are case-folded so that differently cased spellings of one host match.
  explicit HostClaim(const std::string& host) : host_(FoldCase(host)) {
    std::lock_guard guard(Hosts().lock);
    Hosts().held.insert(host_);
  }
  ~HostClaim() {
    {
      std::lock_guard guard(Hosts().lock);
      // Erasing through find removes one entry only, leaving other probes' claims on the host. The
      // entry always exists because the constructor inserted it.
      Hosts().held.erase(Hosts().held.find(host_));
    }
    // Notifying after the lock is released lets woken waiters take it at once.
    Hosts().released.notify_all();
  }
  HostClaim(const HostClaim&) = delete;
  HostClaim& operator=(const HostClaim&) = delete;

 private:
  std::string host_;
};

// Every user below `organization`, with the organizations between.
void CollectUsers(SFCOrganization& organization, std::vector<std::string>& trail, std::vector<FleetUser>& out) {
  std::vector<SFCOrgNode*> nodes;
  organization.GetNodes(nodes);
  for (SFCOrgNode* node : nodes) {
    // Deleted nodes and their subtrees are skipped. Every node that is not a user is descended
    // into as an organization.
    if (node->GetDeleted()) continue;
    if (node->GetType() == SFCOrgNode::kUser) {
      auto* user = static_cast<SFCUser*>(node);
      out.push_back(FleetUser{user->GetName(), trail, user->GetLastBackupTime()});
    } else {
      // The trail is pushed and popped around the recursion, so each user records the
      // organizations above it.
      trail.push_back(node->GetName());
      CollectUsers(*static_cast<SFCOrganization*>(node), trail, out);
      trail.pop_back();
    }
  }
}

// Users, backup drive and message log over the logged-on connection `conid`, whose
// root organization is `rootName`. False with `health.error` when the tree cannot be read.
bool ReadFigures(int conid, const std::string& rootName, FleetServerHealth& health) {
  SFCOrganization root(conid, rootName);
  root.MarkStored();
  if (!root.Refresh(0)) {
    health.error = SFCObject::GetLastError();
    return false;
  }
  std::vector<std::string> trail;
  CollectUsers(root, trail, health.users);
  SFCBackupDrive drive(conid);
  // A failed drive read leaves both strings empty, yet the figures still count as queried.
  if (drive.Refresh()) {
    health.diskUsed = drive.GetDiskInUse();
    health.diskFree = drive.GetDiskFree();
  }
  SFCMessageLog log(conid);
  std::vector<SFCMessageLogEntry> entries;
  if (log.ReadAll(entries)) {
    CNewestProblems newest(kFleetMessages);
    for (SFCMessageLogEntry& entry : entries) {
      newest.Add(FleetMessage{entry.type, std::move(entry.dateTime), std::move(entry.source),
                              std::move(entry.description)});
    }
    health.messages = newest.Newest();
  }
  // `queried` is set only here, after the organization tree was read.
  health.queried = true;
  return true;
}

FleetServerHealth Unanswered(const FleetProbeRequest& request) {
  FleetServerHealth health;
  health.name = request.name;
  health.port = request.port;
  // The answer is marked answered even when the probe fails, so the page shows the outcome rather
  // than the checking text.
  health.answered = true;
  return health;
}

}  // namespace

void WaitForFleetProbe(const std::string& host) {
  const std::string folded = FoldCase(host);
  std::unique_lock guard(Hosts().lock);
  // This returns when no claim on the host is left, or after 10 seconds, whichever comes first.
  Hosts().released.wait_for(guard, std::chrono::seconds(10), [&] { return Hosts().held.count(folded) == 0; });
}

FleetServerHealth ProbeServer(const FleetProbeRequest& request) {
  FleetServerHealth health = Unanswered(request);
  // The claim is taken before connecting, and its destructor releases it on every return path
  // below.
  HostClaim claim(request.name);
  SFCServer server;
  if (!server.Connect(request.name, static_cast<int>(request.port))) {
    health.error = SFCObject::GetLastError();
    return health;
  }
  health.reachable = true;
  if (server.ReadVersion()) health.version = server.GetVersion();
  // Without a password, only reachability and version are reported; the page then shows the
  // no-password text.
  if (request.password.empty()) return health;
  if (!server.Login(request.user, request.password) || !server.Startup()) {
    health.error = SFCObject::GetLastError();
    return health;
  }
  SFCOrganization* root = server.GetMyOrganization();
  if (root == nullptr) {
    health.error = SFCObject::GetLastError();
    return health;
  }
  // The result is not checked: on failure ReadFigures has already set the error and leaves
  // `queried` false.
  ReadFigures(server.GetConid(), root->GetName(), health);
  return health;
}

FleetServerHealth ProbeConnectedServer(const FleetProbeRequest& request, int conid) {
  FleetServerHealth health = Unanswered(request);
  // The console is logged on to this server, so it is taken as reachable, and the version it
  // already knows is used.
  health.reachable = true;
  health.version = request.version;
  ReadFigures(conid, request.rootOrganization, health);
  return health;
}
