/*
 * Reads and extends the console's server list in the current-user hive. Reads go through the
 * registry calls one value at a time. AddServers first takes a snapshot of the listed names and
 * the existing subkeys, and it extends both as it assigns entries, so entries of one call see each
 * other. It then writes all new subkeys through one import of a temporary ".reg" file, and on
 * failure it leaves the results empty.
 */
#include "peers/console/discovery/server_list/server_list.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/reg_format.h"
#include "platform/registry.h"
#include "platform/text_util.h"

namespace serverlist {
namespace {

using platform::RegRoot;

// Linear, case-insensitive membership test.
bool IsListed(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& listed : names) {
    if (platform::EqualsIgnoreCase(listed, name)) return true;
  }
  return false;
}

// The first "Server%d" that none of `subkeys` bears. The registry takes "server1" and
// "Server1" for the same key, so the comparison ignores case.
std::string FreeSubkeyAmong(const std::vector<std::string>& subkeys) {
  // Ends because the list is finite: with subkeys {"Server1", "server3"} the result is "Server2".
  for (int number = 1;; ++number) {
    std::string candidate = "Server" + std::to_string(number);
    if (!IsListed(subkeys, candidate)) return candidate;
  }
}

platform::RegEntry StringEntry(const char* name, const std::string& text) {
  platform::RegEntry entry;
  entry.value.name = name;
  entry.value.type = platform::RegType::kString;
  entry.value.text = text;
  return entry;
}

// Writes the sections in one locked update of the user hive: through a ".reg" file
// in the temporary folder, which the registry imports in a single write.
bool ImportSections(const std::vector<platform::RegSection>& sections, std::string& error) {
  // mkstemps replaces the six X's in place and keeps the four-character ".reg" suffix; it creates
  // the file exclusively, so two runs never share one file.
  std::string path = platform::TempFolder() + "qorv_servers_XXXXXX.reg";
  int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) {
    error = "Cannot write a temporary file: " + platform::SystemErrorText(platform::ErrorFromErrno(errno));
    return false;
  }
  std::string text = platform::FormatRegText(sections);
  // A short write counts as a failure; the descriptor is closed before the import so the whole
  // text is in the file.
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // When the write failed the import is skipped and a nonzero code takes the error path; the
  // temporary file is removed in both cases.
  int result = written ? platform::RegImportFile(path) : 5;
  ::unlink(path.c_str());
  if (result != 0) {
    error = "Cannot write the server list: " + platform::SystemErrorText(result);
    return false;
  }
  return true;
}

}  // namespace

std::string SubkeyPath(const std::string& subkey) { return std::string(kServerListKey) + "\\" + subkey; }

// Subkeys whose "Server" cannot be read are skipped; the first match in subkey order wins.
std::string ListedSubkey(std::string_view name) {
  for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)) {
    std::string server;
    if (platform::RegGetString(RegRoot::kCurrentUser, SubkeyPath(subkey), "Server", server) == 0 &&
        platform::EqualsIgnoreCase(server, name)) {
      return subkey;
    }
  }
  return "";
}

std::string FreeSubkey() { return FreeSubkeyAmong(platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)); }

std::vector<ServerEntry> ReadServerList() {
  std::vector<ServerEntry> entries;
  for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey)) {
    ServerEntry entry;
    std::string key = SubkeyPath(subkey);
    if (platform::RegGetString(RegRoot::kCurrentUser, key, "Server", entry.server) != 0) continue;
    if (platform::RegGetString(RegRoot::kCurrentUser, key, "Port", entry.port) != 0) {
      entry.port = kDefaultPort;
    }
    // The result is not checked, so a missing "Comment" never drops the entry.
    platform::RegGetString(RegRoot::kCurrentUser, key, "Comment", entry.comment);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// For example "  srv1 " becomes "SRV1"; bytes outside ASCII are left as they are.
std::string ListName(std::string_view name) {
  std::string out(platform::TrimBlanks(name));
  for (char& c : out) c = static_cast<char>(platform::ToUpperAscii(static_cast<unsigned char>(c)));
  return out;
}

bool AddServers(const std::vector<ServerEntry>& entries, std::vector<AddResult>& results,
                std::string& error) {
  std::vector<std::string> names;
  // Compares against the stored names as read, so "Gamma" matches a listed "GAMMA".
  for (const ServerEntry& listed : ReadServerList()) names.push_back(listed.server);
  std::vector<std::string> subkeys = platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey);

  results.clear();
  std::vector<platform::RegSection> sections;
  for (const ServerEntry& entry : entries) {
    AddResult result;
    result.server = ListName(entry.server);
    result.port = entry.port.empty() ? kDefaultPort : entry.port;
    if (result.server.empty()) {
      result.outcome = AddResult::Outcome::kNoName;
    } else if (IsListed(names, result.server)) {
      result.outcome = AddResult::Outcome::kAlreadyListed;
    } else {
      result.outcome = AddResult::Outcome::kAdded;
      result.subkey = FreeSubkeyAmong(subkeys);
      // Recording the new subkey and name here keeps a later entry of the same call from reusing
      // the subkey, and reports a repeated name (such as "SRV1" after "srv1") as already listed.
      subkeys.push_back(result.subkey);
      names.push_back(result.server);
      platform::RegSection section;
      // Sections of a ".reg" file carry the full path, so the root name is prefixed.
      section.path = "HKEY_CURRENT_USER\\" + SubkeyPath(result.subkey);
      section.entries = {StringEntry("Server", result.server), StringEntry("Port", result.port),
                         StringEntry("Comment", entry.comment)};
      sections.push_back(std::move(section));
    }
    results.push_back(std::move(result));
  }
  // When nothing is new nothing is written, and the call still succeeds.
  if (sections.empty()) return true;
  if (ImportSections(sections, error)) return true;
  results.clear();
  return false;
}

}  // namespace serverlist
