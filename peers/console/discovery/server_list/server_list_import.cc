/*
 * Turns a ".reg" file into ServerEntry values and hands them to AddServers, refusing the whole
 * file when any section leaves the server list. ReadServerListFile decodes the bytes to UTF-8 and
 * checks the header. It then checks each parsed section's path through ListSubkey and merges the
 * values of each subkey with EntryFor. Only after every section passes is each merged entry
 * checked for its port and name. Entries keep the order in which their subkeys first appear.
 * ImportServerListFile adds the entries and builds the report from the per-entry outcomes.
 */
#include "peers/console/discovery/server_list/server_list_import.h"

#include <cerrno>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/reg_format.h"
#include "platform/text_util.h"

namespace serverlist {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr const char* kNothingImported = "; nothing was imported.";
constexpr size_t kMaxServerName = 255;

// Splits at backslashes and drops empty pieces, so "A\\\\B\\" gives {"A", "B"} and "" gives
// nothing; start <= size keeps the last piece.
std::vector<std::string> KeyParts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The list key's parts after the root; a section must begin with exactly these.
const std::vector<std::string>& ListKeyParts() {
  // Built once on first use; the list key has no root, so a section path must start with a root
  // part followed by these parts.
  static const std::vector<std::string> parts = KeyParts(kServerListKey);
  return parts;
}

// The subkey of the list that `path` names: "" for the list key itself. False when
// the path lies anywhere else (or deeper than one level below the list).
bool ListSubkey(std::string_view path, std::string& subkey) {
  // A valid path is root, list parts, and at most one subkey part. "HKCU\\...\\Servers\\Server3"
  // gives "Server3"; a key below an entry such as "Server1\\Deeper" is one part too long and fails
  // the first check.
  std::vector<std::string> parts = KeyParts(path);
  const std::vector<std::string>& list = ListKeyParts();
  if (parts.empty() || parts.size() > list.size() + 2) return false;
  if (!platform::EqualsIgnoreCase(parts[0], "HKEY_CURRENT_USER") &&
      !platform::EqualsIgnoreCase(parts[0], "HKCU")) {
    return false;
  }
  // Too short a path is refused, and a sibling such as "...\\Configuration" has the right length
  // but fails the part comparison below.
  if (parts.size() < list.size() + 1) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!platform::EqualsIgnoreCase(parts[i + 1], list[i])) return false;
  }
  subkey = parts.size() == list.size() + 2 ? parts.back() : "";
  return true;
}

// The file's text as UTF-8 without a byte-order mark, as the registry reads it.
std::string DecodedText(const std::string& bytes) {
  // A UTF-16LE file is converted and a UTF-8 mark is dropped. Other text is kept when it is valid
  // UTF-8 and is otherwise read in the code page; for example the byte E9 alone is not valid
  // UTF-8, and under code page 1252 it becomes C3 A9.
  std::string_view view = bytes;
  if (view.starts_with(kUtf16Mark)) return platform::Utf16LeToUtf8(view.substr(kUtf16Mark.size()));
  if (view.starts_with(kUtf8Mark)) return std::string(view.substr(kUtf8Mark.size()));
  // A code-page program (the command-line discovery) writes 8-bit names as they are.
  return platform::IsValidUtf8(view) ? bytes : platform::AnsiToUtf8(view);
}

bool HasRegistryHeader(std::string_view text) {
  // Only the first line is checked; without a newline, find gives npos and the whole text is that
  // line.
  size_t end = text.find('\n');
  std::string_view first = platform::TrimBlanks(text.substr(0, end));
  return first == platform::kRegHeader || first == kOldHeader;
}

// At most five digits, so the value cannot overflow before the range check: "0", "70000" and ""
// fail, "1900" passes.
bool IsPortNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

struct PendingEntry {
  std::string subkey;
  ServerEntry entry;
};

// Merges sections whose subkey names differ only in case, so later values override earlier ones
// for the same key. The reference points into the vector and holds only until the next push_back;
// the caller uses it at once.
PendingEntry& EntryFor(std::vector<PendingEntry>& pending, const std::string& subkey) {
  for (PendingEntry& p : pending) {
    if (platform::EqualsIgnoreCase(p.subkey, subkey)) return p;
  }
  pending.push_back(PendingEntry{subkey, ServerEntry{}});
  return pending.back();
}

// Takes the values of one subkey's section into `pending`; a refusal sets `error`.
bool TakeValues(const platform::RegSection& section, PendingEntry& pending, std::string& error) {
  for (const platform::RegEntry& e : section.entries) {
    const std::string& name = e.value.name;
    std::string* target = platform::EqualsIgnoreCase(name, "Server")    ? &pending.entry.server
                          : platform::EqualsIgnoreCase(name, "Port")    ? &pending.entry.port
                          : platform::EqualsIgnoreCase(name, "Comment") ? &pending.entry.comment
                                                                        : nullptr;
    if (e.kind == platform::RegEntry::Kind::kDelete) {
      error = "it deletes the value \"" + name + "\" of [" + section.path + "]";
      return false;
    }
    if (target == nullptr) continue;  // not part of an entry: left out
    if (e.kind != platform::RegEntry::Kind::kValue || e.value.type != platform::RegType::kString) {
      error = "the value \"" + name + "\" of [" + section.path + "] is not a text";
      return false;
    }
    *target = e.value.text;
  }
  return true;
}

// Why an entry cannot be listed as it stands ("" when it can). A host name is at
// most 255 characters and never holds a control character.
std::string EntryProblem(const PendingEntry& p) {
  // The default port "1900" passes. An empty server name passes here, and AddServers later reports
  // it as kNoName.
  if (!IsPortNumber(p.entry.port)) {
    return "the port \"" + p.entry.port + "\" of " + p.subkey + " is not a port number";
  }
  if (p.entry.server.size() > kMaxServerName) {
    return "the server name of " + p.subkey + " is longer than " + std::to_string(kMaxServerName) +
           " characters";
  }
  for (char c : p.entry.server) {
    // The byte is compared as unsigned, so UTF-8 bytes of 0x80 and above pass while a tab (0x09)
    // or DEL is refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "the server name of " + p.subkey + " holds a control character";
    }
  }
  return "";
}

// Plural(1, ...) gives "1 server", Plural(0, ...) "0 servers".
std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

bool ReadServerListFile(const std::string& path, std::vector<ServerEntry>& entries,
                        std::string& error) {
  // Cleared first so entries from an earlier call never mix in.
  entries.clear();
  std::string bytes;
  if (!platform::ReadWholeFile(platform::LocalPath(path), bytes)) {
    error = "Cannot read " + path + ": " +
            platform::SystemErrorText(platform::ErrorFromErrno(errno));
    return false;
  }
  // Decoding comes first so the header of a UTF-16 file can be read.
  std::string text = DecodedText(bytes);
  if (!HasRegistryHeader(text)) {
    error = path + " is not a registry file" + kNothingImported;
    return false;
  }
  std::vector<PendingEntry> pending;
  // Checks run in this order: key deletion, a path outside the list, values on the list key
  // itself, then values of a subkey. A section for the list key with no values passes without
  // effect.
  for (const platform::RegSection& section : platform::ParseRegText(text)) {
    std::string subkey, why;
    if (section.remove) {
      why = "it deletes the key [" + section.path + "]";
    } else if (!ListSubkey(section.path, subkey)) {
      why = "it writes [" + section.path + "], which is not part of the console's server list";
    } else if (subkey.empty() && !section.entries.empty()) {
      why = "it sets values of the server list key itself";
    } else if (!subkey.empty()) {
      TakeValues(section, EntryFor(pending, subkey), why);
    }
    // The first refusal ends the read; nothing has been written, since writing happens only later
    // in AddServers.
    if (!why.empty()) {
      error = path + " was refused: " + why + kNothingImported;
      return false;
    }
  }
  for (const PendingEntry& p : pending) {
    std::string why = EntryProblem(p);
    if (!why.empty()) {
      error = path + " was refused: " + why + kNothingImported;
      return false;
    }
    entries.push_back(p.entry);
  }
  return true;
}

// report is replaced on every path; the read error already ends with the "nothing was imported"
// phrase, so only a newline is added.
bool ImportServerListFile(const std::string& path, std::string& report) {
  std::vector<ServerEntry> entries;
  std::string error;
  if (!ReadServerListFile(path, entries, error)) {
    report = error + "\n";
    return false;
  }
  std::vector<AddResult> results;
  // AddServers writes nothing when it fails, which makes the appended phrase hold.
  if (!AddServers(entries, results, error)) {
    report = error + "; nothing was imported.\n";
    return false;
  }
  report.clear();
  size_t added = 0;
  for (const AddResult& r : results) {
    switch (r.outcome) {
      case AddResult::Outcome::kAdded:
        ++added;
        report += "Added " + r.server + " (port " + r.port + ") as " + r.subkey + ".\n";
        break;
      case AddResult::Outcome::kAlreadyListed:
        report += r.server + " is in the server list already; its entry is left as it is.\n";
        break;
      case AddResult::Outcome::kNoName:
        report += "An entry without a server name was left out.\n";
        break;
    }
  }
  report += Plural(added, "server", "servers") + " added to the server list from " + path + ".\n";
  return true;
}

}  // namespace serverlist
