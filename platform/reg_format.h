// The ".reg" text format ("Windows Registry Editor Version 5.00"), read and written.
// Used by the registry hives and by RegImportFile. Reading never fails: lines that do
// not parse are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform {

// One value line of a section.
struct RegEntry {
  enum class Kind { kValue, kDelete, kOpaque };
  Kind kind = Kind::kValue;
  RegValue value;      // kValue: name and data; kDelete/kOpaque: the name
  std::string opaque;  // kOpaque: the data as written after '=' (hex of other types)
};

// One "[key]" section; `remove` for "[-key]". `path` is the full key path as written
// (root included), without the brackets.
struct RegSection {
  std::string path;
  bool remove = false;
  std::vector<RegEntry> entries;
};

inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

// Parses ".reg" text. The input may start with a UTF-8 or UTF-16LE byte-order mark;
// UTF-16LE text is converted to UTF-8 first. Bytes that are not valid UTF-8 are taken
// as Latin-1 characters, so every parsed text is valid UTF-8.
std::vector<RegSection> ParseRegText(std::string_view bytes);

// Writes sections as valid UTF-8 ".reg" text with the header, a blank line after each
// section, strings escaped, numbers as dword and expandable strings as hex(2); a string
// holding a line break or a NUL as hex(1).
std::string FormatRegText(const std::vector<RegSection>& sections);

// True when `text` is valid UTF-8. ToValidUtf8 makes it so, taking each byte that is
// not part of a valid sequence as a Latin-1 character.
bool IsValidUtf8(std::string_view text);
std::string ToValidUtf8(std::string_view text);

// UTF-8 to UTF-16LE bytes and back (bytes that are not valid UTF-8 count as Latin-1
// characters; unpaired surrogates become U+FFFD).
std::string Utf8ToUtf16Le(std::string_view utf8);
std::string Utf16LeToUtf8(std::string_view utf16);

}  // namespace platform
