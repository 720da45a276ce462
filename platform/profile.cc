/*
 * Reads and edits ini-style profile files as plain text. Each public call loads the whole file,
 * splits it into Line records that remember their byte offsets, finds the first section with a
 * matching name, and scans its key lines. Reads use ReadWholeFile on the local form of the path
 * and fall back to the caller's default at each missing step. Writes run inside UpdateFileLocked,
 * whose callback gets the current text and builds the next text by splicing at the recorded
 * offsets, so untouched lines keep their bytes and line ends. The callback returns false when
 * there is nothing to change.
 */
#include "platform/profile.h"

#include <cstdlib>

#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/text_util.h"

namespace platform {
namespace {

// One line of a profile file, as found: `text` without its line end.
struct Line {
  // A view into the file text it was split from, so it is valid only while that string lives.
  std::string_view text;
  size_t begin;  // offset of the line in the file
  // end minus begin is larger than text.size() by the length of the stripped line end: 0 for a
  // last line without one, 1 for "\n", 2 for "\r\n".
  size_t end;    // offset after its line end
};

// Cuts at each '\n' and drops one trailing '\r' from the text while still counting it in end:
// "a\r\nb" gives {"a",0,3} and {"b",3,4}. An empty file gives no lines.
std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t nl = file.find('\n', pos);
    size_t end = nl == std::string_view::npos ? file.size() : nl + 1;
    std::string_view text =
        file.substr(pos, (nl == std::string_view::npos ? file.size() : nl) - pos);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back(Line{text, pos, end});
    pos = end;
  }
  return lines;
}

// The section named by a "[name]" line (up to ']' or the end of the line).
bool SectionName(std::string_view line, std::string_view& name) {
  // Any line whose first non-blank character is '[' counts as a header, even without ']': "[ab"
  // names "ab". `name` points into `line`.
  line = TrimBlanks(line);
  if (line.empty() || line[0] != '[') return false;
  line.remove_prefix(1);
  size_t close = line.find(']');
  name = TrimBlanks(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// The key and value of a "key=value" line; comments and lines without '=' are not.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view trimmed = TrimBlanks(line);
  // Lines starting with ';' are comments and '[' lines are headers, so neither is read as a key
  // even when it holds '='.
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[') return false;
  size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanks(trimmed.substr(0, eq));
  // A line such as "=x" has no key and is skipped.
  if (key.empty()) return false;
  value = TrimBlanks(trimmed.substr(eq + 1));
  // One matching pair of enclosing quotes is removed, so 'a b' in single quotes reads as a b. A
  // value that is a single quote character is kept, because the pair needs at least two
  // characters.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return true;
}

// The lines [first, last) of the first section named `section`; first is the index
// of its header. False when there is none.
bool FindSection(const std::vector<Line>& lines, std::string_view section, size_t& first,
                 size_t& last) {
  section = TrimBlanks(section);  // names in the file are read trimmed, and written so
  // Only the first matching header counts; a later section with the same name is never reached
  // through FindSection.
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionName(lines[i].text, name) || !EqualsIgnoreCase(name, section)) continue;
    first = i;
    last = i + 1;
    while (last < lines.size() && !SectionName(lines[last].text, name)) ++last;
    return true;
  }
  return false;
}

// False when the file cannot be read, which callers treat as a missing file.
bool ReadProfile(std::string_view file, std::string& text) {
  return ReadWholeFile(LocalPath(file), text);
}

int UpdateProfile(std::string_view file, const FileUpdate& update) {
  // Returns the error from UpdateFileLocked; callers take 0 as success.
  return UpdateFileLocked(LocalPath(file), "", update);
}

// New lines follow the file's style: "\r\n" as soon as the text holds one anywhere, else "\n"; an
// empty file gets "\n".
std::string LineEnd(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

}  // namespace

// The key is trimmed and matched without regard to case, and the first matching line of the
// section wins, even when later lines repeat the key.
std::string GetProfileString(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
  std::string text;
  if (!ReadProfile(file, text)) return std::string(defaultValue);
  auto lines = SplitLines(text);
  size_t first, last;
  if (!FindSection(lines, section, first, last)) return std::string(defaultValue);
  key = TrimBlanks(key);
  for (size_t i = first + 1; i < last; ++i) {
    std::string_view k, v;
    if (KeyValue(lines[i].text, k, v) && EqualsIgnoreCase(k, key)) return std::string(v);
  }
  return std::string(defaultValue);
}

// Accumulates digits in 64 bits, capped at 0xFFFFFFFF, and returns the low 32 bits of the signed
// result. For example "4294967295" gives -1, "-5x" gives -5, and "99999999999" saturates and gives
// -1.
int GetProfileInt(std::string_view file, std::string_view section, std::string_view key,
                  int defaultValue) {
  std::string value = GetProfileString(file, section, key, "");
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  // No digit after the optional sign, as in "", "-" or "x", gives the default.
  if (*p < '0' || *p > '9') return defaultValue;
  long long number = 0;
  while (*p >= '0' && *p <= '9') {
    number = number * 10 + (*p++ - '0');
    if (number > 0xFFFFFFFFLL) number = 0xFFFFFFFFLL;  // saturate, then wrap like a 32-bit
  }
  // The negation happens in 64 bits before the casts: "-1" becomes 0xFFFFFFFF as unsigned, which
  // reads back as -1.
  return static_cast<int>(static_cast<unsigned>(negative ? -number : number));
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value) {
  std::string trimmedKey(TrimBlanks(key));
  // A key or section that is empty after trimming is refused.
  if (trimmedKey.empty() || TrimBlanks(section).empty()) return false;
  // What would not read back as written is refused rather than corrupting the file.
  if (trimmedKey.find_first_of("=\r\n") != std::string::npos || trimmedKey[0] == '[' ||
      trimmedKey[0] == ';' || section.find_first_of("]\r\n") != std::string_view::npos ||
      (value && value->find_first_of("\r\n") != std::string_view::npos)) {
    return false;
  }
  if (!value && !PathExists(file)) return true;  // nothing to delete
  // All offsets come from `current`, the text handed to the locked update, not from an earlier
  // read.
  int err = UpdateProfile(file, [&](const std::string& current, bool, std::string& next) {
    std::string eol = LineEnd(current);
    auto lines = SplitLines(current);
    size_t first, last;
    // When deleting, newLine stays empty and is never written.
    std::string newLine = value ? trimmedKey + "=" + std::string(*value) : "";
    if (!FindSection(lines, section, first, last)) {
      if (!value) return false;  // nothing to delete
      next = current;
      // The header must start on its own line even when the file has no final line end.
      if (!next.empty() && next.back() != '\n') next += eol;
      // A missing section is added at the end of the file, for example "[s]\nk=v\n" in a file that
      // uses "\n".
      next += "[" + std::string(TrimBlanks(section)) + "]" + eol + newLine + eol;
      return true;
    }
    for (size_t i = first + 1; i < last; ++i) {
      std::string_view k, v;
      // Only the first matching key in the section is replaced or deleted; later duplicates stay.
      if (!KeyValue(lines[i].text, k, v) || !EqualsIgnoreCase(k, trimmedKey)) continue;
      const Line& line = lines[i];
      // The new text is the part before the line, then the replacement if any, then everything
      // from the next line on. A deletion therefore drops the line together with its line end.
      next = current.substr(0, line.begin);
      if (value) {
        // Keep this line's own line end.
        std::string_view ending(current.data() + line.begin + line.text.size(),
                                line.end - line.begin - line.text.size());
        // When the line was the last in the file and had no line end, none is added.
        next += newLine + std::string(ending.empty() ? "" : ending);
      }
      next += current.substr(line.end);
      return true;
    }
    // Deleting a key that is not there leaves the file as it is.
    if (!value) return false;
    // A new key goes after the last non-blank line of the section.
    size_t after = first;
    for (size_t i = first + 1; i < last; ++i) {
      if (!TrimBlanks(lines[i].text).empty()) after = i;
    }
    // Inserting after the last non-blank line keeps the blank lines that separate sections below
    // the new key. When the section has only its header, `after` is the header itself.
    size_t at = lines[after].end;
    next = current.substr(0, at);
    // That line may be the last in the file and have no line end, so one is added first and the
    // key starts a new line.
    if (!next.empty() && next.back() != '\n') next += eol;
    next += newLine + eol + current.substr(at);
    return true;
  });
  return err == 0;
}

// Removes everything from the header's start to the next header's start, or to the end of the file
// for the last section, so its blank and comment lines go with it. Only the first section with
// that name is removed, and a missing file counts as success.
bool DeleteProfileSection(std::string_view file, std::string_view section) {
  if (!PathExists(file)) return true;
  int err = UpdateProfile(file, [&](const std::string& current, bool, std::string& next) {
    auto lines = SplitLines(current);
    size_t first, last;
    if (!FindSection(lines, section, first, last)) return false;
    size_t end = last < lines.size() ? lines[last].begin : current.size();
    next = current.substr(0, lines[first].begin) + current.substr(end);
    return true;
  });
  return err == 0;
}

// Lists every header line in file order, duplicates included, with names as SectionName reads
// them.
std::vector<std::string> GetProfileSections(std::string_view file) {
  std::vector<std::string> names;
  std::string text;
  if (!ReadProfile(file, text)) return names;
  for (const Line& line : SplitLines(text)) {
    std::string_view name;
    if (SectionName(line.text, name)) names.emplace_back(name);
  }
  return names;
}

// Keys come from the first section with that name only, in their written case, duplicates
// included.
std::vector<std::string> GetProfileKeys(std::string_view file, std::string_view section) {
  std::vector<std::string> keys;
  std::string text;
  if (!ReadProfile(file, text)) return keys;
  auto lines = SplitLines(text);
  size_t first, last;
  if (!FindSection(lines, section, first, last)) return keys;
  for (size_t i = first + 1; i < last; ++i) {
    std::string_view k, v;
    if (KeyValue(lines[i].text, k, v)) keys.emplace_back(k);
  }
  return keys;
}

}  // namespace platform
