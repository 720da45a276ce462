// The registry, kept as text hives in the ".reg" format ("Windows Registry Editor
// Version 5.00") under the prefix: system.reg for the machine-wide root, user.reg for
// the current user, users/<name>.reg for other users. Key paths are backslash-separated
// ("SOFTWARE\Quintaris\Calvara Pelloric Server\CurrentVersion"; "/" is part of a name),
// compare without regard to case and keep the case they were created with. Values are
// strings, expandable strings and 32-bit numbers; the name "" is a key's default value.
// Names and texts are UTF-8 and the hive files stay valid UTF-8 (a byte that is not
// UTF-8 is taken as Latin-1): callers that speak the system code page convert with
// AnsiToUtf8 / Utf8ToAnsi (codepage.h).
// Writers lock the hive file and replace it atomically (temp file, then rename); a
// reader never sees half a write. Results are Windows error codes: 0 success,
// 2 (file not found) for a missing key or value, 5 for a hive that cannot be written,
// 13 for a value of the wrong type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegRoot {
  kLocalMachine,  // HKEY_LOCAL_MACHINE, system.reg
  kCurrentUser,   // HKEY_CURRENT_USER, user.reg
  kUsers,         // HKEY_USERS: the first key component names the user, users/<name>.reg
};

enum class RegType { kString, kExpandString, kDword };

struct RegValue {
  std::string name;
  RegType type = RegType::kString;
  std::string text;     // kString, kExpandString
  uint32_t number = 0;  // kDword
};

// The hive file that holds `root` (for kUsers, the hive of user `user`).
std::string HivePath(RegRoot root, std::string_view user = "");

// 0 when the key exists, 2 otherwise.
int RegOpenKey(RegRoot root, std::string_view key);

// Creates the key and its missing parents. 0 on success.
int RegCreateKey(RegRoot root, std::string_view key);

int RegGetValue(RegRoot root, std::string_view key, std::string_view name, RegValue& out);
// String or expandable string (unexpanded). 13 for a number.
int RegGetString(RegRoot root, std::string_view key, std::string_view name, std::string& out);
int RegGetDword(RegRoot root, std::string_view key, std::string_view name, uint32_t& out);

// Create the key when missing and set the value, replacing one of any type.
int RegSetString(RegRoot root, std::string_view key, std::string_view name, std::string_view value,
                 bool expandable = false);
int RegSetDword(RegRoot root, std::string_view key, std::string_view name, uint32_t value);

int RegDeleteValue(RegRoot root, std::string_view key, std::string_view name);

// Deletes the key. Without `recursive` a key that has subkeys is refused with 5.
int RegDeleteKey(RegRoot root, std::string_view key, bool recursive);

// Names of the direct subkeys / the values of a key, in stored order. Empty when
// the key is missing.
std::vector<std::string> RegSubKeys(RegRoot root, std::string_view key);
std::vector<RegValue> RegValues(RegRoot root, std::string_view key);

// Imports a ".reg" file (UTF-8, UTF-16LE with BOM, or 8-bit text in the system code page
// when it is not valid UTF-8, as a code-page program writes it; "HKEY_LOCAL_MACHINE\...",
// "HKEY_CURRENT_USER\...", "HKEY_USERS\<name>\..." keys; "[-key]" deletes; "name"=-
// deletes a value). Malformed lines are skipped. 0 on success, 2 when unreadable.
int RegImportFile(std::string_view path);

}  // namespace platform
