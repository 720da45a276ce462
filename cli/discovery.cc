/*
 * Probes each name of a list file for a server and writes a registry import file with an entry per
 * answering server. RunDiscovery creates "servers.reg" and writes its header, then calls
 * ProbeServer for each non-empty line. ProbeServer prints one status line while it pings,
 * connects, checks the version and briefly awaits an answer to "nqsGetComputerName". Only names
 * that pass every step get an entry from ServerRegistryEntry.
 */
#include "cli/discovery.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "cli/line_splitter.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "transport/nqrpc.h"

namespace cli {
namespace {

constexpr int kPingLimitMs = 2000;
constexpr int kReplyLooks = 11;
constexpr int kReplyLookIntervalMs = 100;
constexpr int kReplyBufferSize = 1024;
constexpr char kRegistryHeader[] = "Windows Registry Editor Version 5.00\n\n";

// Two echo requests of at most two seconds each, the whole within kPingLimitMs. The
// name goes to ping as an argument of its own (never through a shell line), after
// "--" so that it cannot pass as an option; ping's output is not ours to show.
bool Ping(const std::string& name) {
  // Inside the "-c" script, the word after it ("sh") fills $0, so the name arrives as "$1",
  // untouched by the shell's word splitting.
  const std::vector<std::string> argv = {
      "sh", "-c", "exec ping -c 2 -W 2 -- \"$1\" >/dev/null 2>&1", "sh", name};
  const pid_t pid = platform::StartProcess(argv);
  if (pid < 0) return false;
  int exitCode = -1;
  const platform::WaitResult result = platform::WaitProcess(pid, kPingLimitMs, &exitCode);
  // A ping still running at the limit is ended, waited for, and counts as failed.
  if (result == platform::WaitResult::kTimedOut) {
    platform::TerminateProcess(pid);
    platform::WaitProcess(pid, -1, &exitCode);
    return false;
  }
  return result == platform::WaitResult::kExited && exitCode == 0;
}

std::string Column16(const std::string& name) {
  char buffer[32];
  // Pads to 16 columns and cuts longer names at 16, so the status texts line up; "srv" is followed
  // by 13 blanks.
  std::snprintf(buffer, sizeof(buffer), "%-16.16s", name.c_str());
  return buffer;
}

// Looks for the reply to "nqsGetComputerName" without blocking on the socket.
bool ReplyArrives(ConnectDescr* cd) {
  nqrSendMessageC("nqsGetComputerName", cd);
  // At most eleven looks, the first without delay and then 100 ms apart, so with no reply the wait
  // lasts about 1.1 s; only a reply that can be received counts.
  for (int look = 0; look < kReplyLooks; ++look) {
    if (nqrGetPendingBytes(cd) > 0) {
      std::vector<char> reply(kReplyBufferSize);
      return nqrReceiveMessageN(reply.data(), kReplyBufferSize, cd) != 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kReplyLookIntervalMs));
  }
  return false;
}

}  // namespace

// For counter 3, name "alpha" and port 1900, the key ends in "Server3" and the values read
// "Server"="alpha", "Port"="1900" and an empty "Comment"; each entry ends with a blank line.
std::string ServerRegistryEntry(int counter, const std::string& name, int port) {
  return "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server" +
         std::to_string(counter) + "]\n\"Server\"=\"" + name + "\"\n\"Port\"=\"" +
         std::to_string(port) + "\"\n\"Comment\"=\"\"\n\n";
}

bool ProbeServer(const std::string& name, int port, std::ostream& out) {
  out << Column16(name);
  if (!Ping(name)) {
    out << " ... ping failed" << std::endl;
    return false;
  }
  out << " ... ping OK" << std::flush;

  ConnectDescr* cd = nqrConnect(name.c_str(), port);
  if (cd == nullptr) {
    out << " ... Connect failed" << std::endl;
    ConnectDescr* again = nqrConnect(name.c_str(), port);
    if (again != nullptr) nqrDisconnect(again);
    return false;
  }
  out << " ... Connect OK";

  char version[32] = {};
  nqrGetServerVersion(cd, version);
  const std::string text = version;
  out << " ... Version: " << (text == "1.1" ? "4.0" : text);
  // The part before the first dot, or the whole text when there is none, must be "1" or "11":
  // "11.2" passes and "2.0" is refused.
  const std::string major = text.substr(0, text.find('.'));
  if (major != "1" && major != "11") {
    out << std::endl;
    nqrServerQueueDel(cd);
    return false;
  }
  out << " ..." << std::endl;

  bool answered = false;
  // A lost connection while waiting counts as no answer, and the server queue is still released
  // below.
  try {
    answered = ReplyArrives(cd);
  } catch (const NqrConnectionLost&) {
    answered = false;
  }
  nqrServerQueueDel(cd);
  return answered;
}

CommandResult RunDiscovery(const std::string& listFile, std::ostream& out,
                           const RunSettings& settings) {
  const std::string localPath = platform::LocalPath(listFile);
  std::ifstream list(localPath, std::ios::binary);
  // A folder opens here but reads as nothing, which would pass for an empty list.
  std::error_code ignored;
  if (!list || std::filesystem::is_directory(localPath, ignored)) {
    return CommandResult::Failure("Can't open the file " + listFile);
  }
  std::ofstream reg("servers.reg", std::ios::binary | std::ios::trunc);
  if (!reg) return CommandResult::Failure("Can't create servers.reg");
  reg << kRegistryHeader;

  // Counts only answering servers, so the keys run Server1, Server2 and on without gaps.
  int counter = 1;
  std::string line;
  for (bool first = true; std::getline(list, line); first = false) {
    std::string_view text = TrimLineEnd(line);
    if (first) text = StripByteOrderMark(text);
    const std::string name(text);
    if (name.empty()) continue;
    if (ProbeServer(name, settings.discoveryPort, out)) {
      reg << ServerRegistryEntry(counter++, name, settings.discoveryPort);
    }
  }
  reg.close();
  // Checked after close, so a failed flush of the written entries is reported too.
  if (reg.fail()) return CommandResult::Failure("Can't create servers.reg");
  return CommandResult::Success();
}

}  // namespace cli
