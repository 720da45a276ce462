/*
 * Emulates a registry on top of ".reg" text files, with one file (hive) per root and one per user
 * under HKEY_USERS. Each call resolves its root and key into a HiveRef, then reads the hive file
 * whole into a Hive through ParseRegText and ApplySection. A Hive is a flat list of keys in file
 * order, each holding its values. Readers work on that fresh copy. Writers go through UpdateHive,
 * which reparses the current file under a lock file, runs the change, and writes the whole hive
 * back with FormatRegText only when the change reports success and a modification. Key and value
 * names compare without regard to case and keep the case they were first stored with. A deeper key
 * implies its parents, which EnsureKey stores on demand.
 */
#include "platform/registry.h"

#include <dirent.h>

#include <functional>

#include <map>
#include <optional>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/reg_format.h"
#include "platform/text_util.h"

namespace platform {
namespace {

// A stored value: visible ones are RegValues; values of other types are kept as
// written so that rewriting a hive loses nothing.
struct StoredValue {
  RegValue value;
  // When opaque, only value.name is used and opaqueData holds the text after '=' as read.
  // RegGetValue refuses such values and RegValues leaves them out.
  bool opaque = false;
  std::string opaqueData;
};

struct HiveKey {
  std::string path;  // below the root, components joined by '\'
  std::vector<StoredValue> values;
};

// One hive in memory: keys in stored order.
struct Hive {
  // Nothing is sorted: EnsureKey inserts new keys next to their parent's subtree, and FormatHive
  // writes the keys in this order.
  std::vector<HiveKey> keys;
};

// Key paths are split on backslashes only: "/" is an ordinary character of a key name
// (a plug-in named "Nested/Plug" has one key, not two).
std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '\\') {
      if (i > start) parts.emplace_back(key.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Joins the first `count` parts; a count of 0 gives "", the root.
std::string JoinKey(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

// The canonical form used for every comparison: no leading, trailing or doubled backslashes.
std::string NormalizeKey(std::string_view key) {
  auto parts = SplitKey(key);
  return JoinKey(parts, parts.size());
}

// True when `path` lies below `ancestor` (or `ancestor` is the root "").
bool IsBelow(std::string_view path, std::string_view ancestor) {
  // The prefix compares without regard to case. The backslash check keeps sibling names apart: a\b
  // is below a, but ab\c is not.
  if (ancestor.empty()) return !path.empty();
  return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
         StartsWithIgnoreCase(path, ancestor);
}

// The hive a root (and, for HKEY_USERS, its first key component) stands for.
struct HiveRef {
  RegRoot root;
  std::string user;
  std::string key;  // the key path below the hive's root
};

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HasByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE");
}

std::optional<HiveRef> ResolveKey(RegRoot root, std::string_view key) {
  if (HasLineBreak(key)) return std::nullopt;  // cannot be written as a section header
  HiveRef ref{root, "", NormalizeKey(key)};
  if (root == RegRoot::kUsers) {
    auto parts = SplitKey(key);
    // The first component names the user's hive file. "." and ".." are refused because that name
    // becomes part of a file path.
    if (parts.empty() || parts[0] == "." || parts[0] == "..") return std::nullopt;
    ref.user = parts[0];
    parts.erase(parts.begin());
    ref.key = JoinKey(parts, parts.size());
  }
  return ref;
}

// The root written in each section header of a hive file, which ParseFullKey reads back.
std::string RootName(const HiveRef& ref) {
  switch (ref.root) {
    case RegRoot::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegRoot::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case RegRoot::kUsers:
      return "HKEY_USERS\\" + ref.user;
  }
  return "";
}

// Splits a key as written in a ".reg" file into its hive and the path below it.
std::optional<HiveRef> ParseFullKey(std::string_view full) {
  auto parts = SplitKey(full);
  if (parts.empty()) return std::nullopt;
  const std::string& root = parts[0];
  HiveRef ref{RegRoot::kLocalMachine, "", ""};
  size_t skip = 1;
  if (EqualsIgnoreCase(root, "HKEY_LOCAL_MACHINE") || EqualsIgnoreCase(root, "HKLM")) {
    ref.root = RegRoot::kLocalMachine;
  } else if (EqualsIgnoreCase(root, "HKEY_CURRENT_USER") || EqualsIgnoreCase(root, "HKCU")) {
    ref.root = RegRoot::kCurrentUser;
  } else if (EqualsIgnoreCase(root, "HKEY_CLASSES_ROOT") || EqualsIgnoreCase(root, "HKCR")) {
    ref.root = RegRoot::kLocalMachine;
    parts[0] = "Classes";
    parts.insert(parts.begin(), "SOFTWARE");
    skip = 0;
  } else if (EqualsIgnoreCase(root, "HKEY_USERS") || EqualsIgnoreCase(root, "HKU")) {
    // HKEY_USERS needs a user component to pick the hive; the components after it form the key
    // path.
    if (parts.size() < 2 || parts[1] == "." || parts[1] == "..") return std::nullopt;
    ref.root = RegRoot::kUsers;
    ref.user = parts[1];
    skip = 2;
  } else {
    // Any other root makes the callers skip the whole section.
    return std::nullopt;
  }
  parts.erase(parts.begin(), parts.begin() + static_cast<long>(skip));
  ref.key = JoinKey(parts, parts.size());
  return ref;
}

std::string HiveFile(const HiveRef& ref) {
  return HivePath(ref.root, ref.user);
}

// Only keys stored explicitly are found. A key implied only by a deeper one gives null, while
// KeyExists accepts it.
HiveKey* FindKey(Hive& hive, std::string_view path) {
  for (HiveKey& key : hive.keys) {
    if (EqualsIgnoreCase(key.path, path)) return &key;
  }
  return nullptr;
}

bool KeyExists(const Hive& hive, std::string_view path) {
  // The root always exists.
  if (path.empty()) return true;
  for (const HiveKey& key : hive.keys) {
    if (EqualsIgnoreCase(key.path, path) || IsBelow(key.path, path)) return true;
  }
  return false;
}

// The key, created with its missing parents. Existing components keep their case.
HiveKey& EnsureKey(Hive& hive, std::string_view path) {
  auto parts = SplitKey(path);
  // Walks the path from the top and stores every missing level, including parents that were only
  // implied. Ensuring A\B\C in a hive holding only a\x adopts the case "a" and adds a, a\B and
  // a\B\C.
  for (size_t n = 1; n <= parts.size(); ++n) {
    std::string prefix = JoinKey(parts, n);
    // Adopt the case of a component that already exists (perhaps only implied).
    for (const HiveKey& key : hive.keys) {
      if (EqualsIgnoreCase(key.path, prefix) || IsBelow(key.path, prefix)) {
        // SplitKey(key.path) has at least n parts here, because that key equals or lies below the
        // n-part prefix.
        parts[n - 1] = SplitKey(key.path)[n - 1];
        prefix = JoinKey(parts, n);
        break;
      }
    }
    if (!FindKey(hive, prefix)) {
      // Keep a subtree together: insert after the last key of the parent's subtree.
      std::string parent = JoinKey(parts, n - 1);
      size_t at = hive.keys.size();
      for (size_t k = hive.keys.size(); k-- > 0;) {
        if (EqualsIgnoreCase(hive.keys[k].path, parent) || IsBelow(hive.keys[k].path, parent)) {
          at = k + 1;
          break;
        }
      }
      // A new top-level key goes at the end of the hive.
      if (parent.empty()) at = hive.keys.size();
      hive.keys.insert(hive.keys.begin() + static_cast<long>(at), HiveKey{prefix, {}});
    }
  }
  // Callers pass a non-empty path. Every level now exists, so FindKey finds the last one.
  return *FindKey(hive, JoinKey(parts, parts.size()));
}

// Replaces a value with the same name in any case, clearing any opaque marker, or appends a new
// value at the end of the key.
void SetValue(HiveKey& key, const RegValue& value) {
  for (StoredValue& stored : key.values) {
    if (EqualsIgnoreCase(stored.value.name, value.name)) {
      std::string name = stored.value.name;  // names keep their first case
      stored = StoredValue{value, false, ""};
      stored.value.name = name;
      return;
    }
  }
  key.values.push_back(StoredValue{value, false, ""});
}

// Removes the first value with that name; false when there is none.
bool DeleteValue(HiveKey& key, std::string_view name) {
  for (auto it = key.values.begin(); it != key.values.end(); ++it) {
    if (EqualsIgnoreCase(it->value.name, name)) {
      key.values.erase(it);
      return true;
    }
  }
  return false;
}

// Removes the key and every key below it.
void DeleteTree(Hive& hive, std::string_view path) {
  std::erase_if(hive.keys, [path](const HiveKey& key) {
    return EqualsIgnoreCase(key.path, path) || IsBelow(key.path, path);
  });
}

// Applies one ".reg" section to a hive.
void ApplySection(Hive& hive, const std::string& keyPath, const RegSection& section) {
  // A "[-key]" section deletes the subtree even when it also lists values; those values are
  // ignored.
  if (section.remove) {
    DeleteTree(hive, keyPath);
    return;
  }
  if (keyPath.empty()) return;  // values cannot sit at a root
  HiveKey& key = EnsureKey(hive, keyPath);
  for (const RegEntry& entry : section.entries) {
    if (entry.kind == RegEntry::Kind::kDelete) {
      DeleteValue(key, entry.value.name);
    } else if (entry.kind == RegEntry::Kind::kOpaque) {
      // An opaque entry replaces a value with the same name and moves it to the end of the key's
      // values.
      DeleteValue(key, entry.value.name);
      key.values.push_back(StoredValue{entry.value, true, entry.opaque});
    } else {
      SetValue(key, entry.value);
    }
  }
}

// Sections are applied in file order, so a later section for the same key adds to or overrides an
// earlier one. Sections with an unrecognized root are skipped.
Hive ParseHive(std::string_view text) {
  Hive hive;
  for (const RegSection& section : ParseRegText(text)) {
    auto ref = ParseFullKey(section.path);
    if (!ref) continue;
    ApplySection(hive, ref->key, section);
  }
  return hive;
}

// Every key is written as its own section under RootName, even a key with no values, so empty keys
// survive a rewrite.
std::string FormatHive(const Hive& hive, const HiveRef& ref) {
  std::vector<RegSection> sections;
  std::string root = RootName(ref);
  for (const HiveKey& key : hive.keys) {
    RegSection section;
    section.path = root + "\\" + key.path;
    for (const StoredValue& stored : key.values) {
      RegEntry entry;
      entry.value = stored.value;
      if (stored.opaque) {
        entry.kind = RegEntry::Kind::kOpaque;
        entry.opaque = stored.opaqueData;
      }
      section.entries.push_back(std::move(entry));
    }
    sections.push_back(std::move(section));
  }
  return FormatRegText(sections);
}

Hive ReadHive(const HiveRef& ref) {
  std::string text;
  // A missing or unreadable hive file reads as an empty hive.
  if (!ReadWholeFile(HiveFile(ref), text)) return Hive{};
  return ParseHive(text);
}

// Runs `change` on the hive under the writers' lock and stores the result when it
// returns 0 and changed something.
int UpdateHive(const HiveRef& ref, const std::function<int(Hive&, bool& changed)>& change) {
  std::string path = HiveFile(ref);
  int result = 0;
  int err = UpdateFileLocked(path, path + ".lock",
                             [&](const std::string& current, bool, std::string& next) {
                               Hive hive = ParseHive(current);
                               bool changed = false;
                               result = change(hive, changed);
                               // Returning false keeps the current file; `result` still carries
                               // the change's error code.
                               if (result != 0 || !changed) return false;
                               next = FormatHive(hive, ref);
                               return true;
                             });
  // A failure of the locked update itself is reported as access denied; otherwise the change's own
  // code is returned.
  return err != 0 ? kErrorAccessDenied : result;
}

}  // namespace

// Separators in a user name become '_', so the name stays one file in users/: "a/b" gives
// users/a_b.reg.
std::string HivePath(RegRoot root, std::string_view user) {
  switch (root) {
    case RegRoot::kLocalMachine:
      return Prefix() + "/system.reg";
    case RegRoot::kCurrentUser:
      return Prefix() + "/user.reg";
    case RegRoot::kUsers:
      break;
  }
  std::string name(user);
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return LocalPath(Prefix() + "/users/" + name + ".reg");
}

int RegOpenKey(RegRoot root, std::string_view key) {
  auto ref = ResolveKey(root, key);
  // For this call, ResolveKey fails on an empty key only under HKEY_USERS, where the empty key is
  // the HKEY_USERS root itself and opens successfully.
  if (!ref) return key.empty() ? 0 : kErrorFileNotFound;
  Hive hive = ReadHive(*ref);
  // A user's top key exists exactly when that user's hive file does.
  if (root == RegRoot::kUsers && ref->key.empty()) {
    return PathExists(HiveFile(*ref)) ? 0 : kErrorFileNotFound;
  }
  return KeyExists(hive, ref->key) ? 0 : kErrorFileNotFound;
}

int RegCreateKey(RegRoot root, std::string_view key) {
  auto ref = ResolveKey(root, key);
  if (!ref) return kErrorInvalidParameter;
  return UpdateHive(*ref, [&](Hive& hive, bool& changed) {
    // A key that is already stored, or the root, needs no write. A key that is only implied by
    // deeper keys is stored explicitly.
    if (ref->key.empty() || FindKey(hive, ref->key)) return 0;
    EnsureKey(hive, ref->key);
    changed = true;
    return 0;
  });
}

// The value must sit on an explicitly stored key. An empty name is the default value, and opaque
// values are found but refused as invalid data.
int RegGetValue(RegRoot root, std::string_view key, std::string_view name, RegValue& out) {
  auto ref = ResolveKey(root, key);
  if (!ref) return kErrorFileNotFound;
  Hive hive = ReadHive(*ref);
  HiveKey* found = FindKey(hive, ref->key);
  if (!found) return kErrorFileNotFound;
  for (const StoredValue& stored : found->values) {
    if (EqualsIgnoreCase(stored.value.name, name)) {
      if (stored.opaque) return kErrorInvalidData;
      out = stored.value;
      return 0;
    }
  }
  return kErrorFileNotFound;
}

int RegGetString(RegRoot root, std::string_view key, std::string_view name, std::string& out) {
  RegValue value;
  if (int err = RegGetValue(root, key, name, value)) return err;
  // Plain and expandable strings are both returned as text.
  if (value.type == RegType::kDword) return kErrorInvalidData;
  out = value.text;
  return 0;
}

int RegGetDword(RegRoot root, std::string_view key, std::string_view name, uint32_t& out) {
  RegValue value;
  if (int err = RegGetValue(root, key, name, value)) return err;
  if (value.type != RegType::kDword) return kErrorInvalidData;
  out = value.number;
  return 0;
}

namespace {
// Value names with line breaks are refused because they could not be written back on one quoted
// line. The key and its parents are created as needed.
int SetRegValue(RegRoot root, std::string_view key, const RegValue& value) {
  auto ref = ResolveKey(root, key);
  if (!ref || ref->key.empty() || HasLineBreak(value.name)) return kErrorInvalidParameter;
  return UpdateHive(*ref, [&](Hive& hive, bool& changed) {
    SetValue(EnsureKey(hive, ref->key), value);
    changed = true;
    return 0;
  });
}
}  // namespace

// `expandable` stores the value as kExpandString, which FormatRegText writes as hex(2).
int RegSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value,
                 bool expandable) {
  RegValue v;
  v.name = std::string(name);
  v.type = expandable ? RegType::kExpandString : RegType::kString;
  v.text = std::string(value);
  return SetRegValue(root, key, v);
}

int RegSetDword(RegRoot root, std::string_view key, std::string_view name, uint32_t value) {
  RegValue v;
  v.name = std::string(name);
  v.type = RegType::kDword;
  v.number = value;
  return SetRegValue(root, key, v);
}

int RegDeleteValue(RegRoot root, std::string_view key, std::string_view name) {
  auto ref = ResolveKey(root, key);
  if (!ref) return kErrorFileNotFound;
  // Without a hive file the value cannot exist, so not found is returned without a locked update.
  if (!PathExists(HiveFile(*ref))) return kErrorFileNotFound;
  return UpdateHive(*ref, [&](Hive& hive, bool& changed) {
    HiveKey* found = FindKey(hive, ref->key);
    if (!found || !DeleteValue(*found, name)) return kErrorFileNotFound;
    changed = true;
    return 0;
  });
}

int RegDeleteKey(RegRoot root, std::string_view key, bool recursive) {
  auto ref = ResolveKey(root, key);
  if (!ref || ref->key.empty()) return kErrorAccessDenied;  // a root cannot be deleted
  if (!PathExists(HiveFile(*ref))) return kErrorFileNotFound;
  return UpdateHive(*ref, [&](Hive& hive, bool& changed) {
    if (!KeyExists(hive, ref->key)) return kErrorFileNotFound;
    // Without `recursive`, a key that has any subkey, stored or implied, is refused with access
    // denied.
    if (!recursive) {
      for (const HiveKey& k : hive.keys) {
        if (IsBelow(k.path, ref->key)) return kErrorAccessDenied;
      }
    }
    DeleteTree(hive, ref->key);
    changed = true;
    return 0;
  });
}

std::vector<std::string> RegSubKeys(RegRoot root, std::string_view key) {
  std::vector<std::string> names;
  // The HKEY_USERS root lists users by hive file name, so users/x.reg gives x.
  if (root == RegRoot::kUsers && SplitKey(key).empty()) {
    // The users are the hives in users/.
    std::string folder = Prefix() + "/users";
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        // The suffix compare ignores case and needs at least one character before ".reg".
        if (file.size() > 4 && EqualsIgnoreCase(file.substr(file.size() - 4), ".reg")) {
          names.push_back(file.substr(0, file.size() - 4));
        }
      }
      closedir(dir);
    }
    return names;
  }
  auto ref = ResolveKey(root, key);
  if (!ref) return names;
  Hive hive = ReadHive(*ref);
  size_t depth = SplitKey(ref->key).size();
  for (const HiveKey& k : hive.keys) {
    if (!IsBelow(k.path, ref->key)) continue;
    // Index `depth` is the component just below `key`. Deeper keys name the same child again, so
    // each child is listed once, in first-seen order, including children that are only implied.
    std::string child = SplitKey(k.path)[depth];
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsIgnoreCase(name, child);
    if (!seen) names.push_back(child);
  }
  return names;
}

// Values of opaque types are left out, and an implied key has no stored values, so it gives an
// empty list.
std::vector<RegValue> RegValues(RegRoot root, std::string_view key) {
  std::vector<RegValue> values;
  auto ref = ResolveKey(root, key);
  if (!ref) return values;
  Hive hive = ReadHive(*ref);
  if (HiveKey* found = FindKey(hive, ref->key)) {
    for (const StoredValue& stored : found->values) {
      if (!stored.opaque) values.push_back(stored.value);
    }
  }
  return values;
}

int RegImportFile(std::string_view path) {
  std::string text;
  if (!ReadWholeFile(LocalPath(path), text)) return kErrorFileNotFound;
  // Text with a byte-order mark is left to ParseRegText, and valid UTF-8 is used as it is.
  if (!HasByteOrderMark(text) && !IsValidUtf8(text)) {
    // Written by a code-page program (the command-line discovery writes the names from
    // its list as they are): its 8-bit text is in the system code page.
    text = AnsiToUtf8(text);
  }
  // Group the sections by hive, keeping their order, and apply each group in one
  // locked update.
  struct Group {
    HiveRef ref;
    // Each pair holds the key path below the hive's root and the section as parsed.
    std::vector<std::pair<std::string, RegSection>> sections;
  };
  std::vector<Group> groups;
  for (RegSection& section : ParseRegText(text)) {
    // Sections with an unknown root, or HKEY_USERS without a user, are skipped.
    auto ref = ParseFullKey(section.path);
    if (!ref) continue;
    Group* group = nullptr;
    for (Group& g : groups) {
      // Groups are keyed by root and user name, with the user name compared without regard to
      // case.
      if (g.ref.root == ref->root && EqualsIgnoreCase(g.ref.user, ref->user)) group = &g;
    }
    if (!group) {
      groups.push_back(Group{*ref, {}});
      // The pointer is taken right after push_back, because the vector may have moved earlier
      // groups.
      group = &groups.back();
    }
    group->sections.emplace_back(ref->key, std::move(section));
  }
  int result = 0;
  for (const Group& group : groups) {
    int err = UpdateHive(group.ref, [&](Hive& hive, bool& changed) {
      for (const auto& [key, section] : group.sections) ApplySection(hive, key, section);
      // A group's hive is always written back, even if its sections changed nothing.
      changed = true;
      return 0;
    });
    // A failing hive does not stop the others. The last error is returned, and 0 only when every
    // group succeeds.
    if (err != 0) result = err;
  }
  return result;
}

}  // namespace platform
