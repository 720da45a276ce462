// Profile (ini) files with the usual Windows semantics: sections and keys compare
// without regard to case, values are trimmed of blanks (and of one pair of enclosing
// quotes), a missing file, section or key gives the caller's default, and writing a
// key keeps every other line of the file as it was. Writing creates the file and its
// folders. Paths may be Windows-style or local. Malformed lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string GetProfileString(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view defaultValue);

// The value read as a decimal number (leading digits, optional sign); `defaultValue`
// when the key is missing or holds no number.
int GetProfileInt(std::string_view file, std::string_view section, std::string_view key,
                  int defaultValue);

// Sets key=value in the section (both created when missing). A `value` of nullopt
// deletes the key. True on success.
bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value);

// Deletes the whole section. True when the file is as asked afterwards.
bool DeleteProfileSection(std::string_view file, std::string_view section);

// The section names / the key names of one section, in file order.
std::vector<std::string> GetProfileSections(std::string_view file);
std::vector<std::string> GetProfileKeys(std::string_view file, std::string_view section);

}  // namespace platform
