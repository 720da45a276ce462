// Version records of files. Our libraries carry theirs as an ELF note (section
// ".note.qorv.version", note name "Qorv", type kVersionNoteType) whose descriptor is
// a list of "Key=Value" texts, each ended by '\0' (cmake/QorvVersion.cmake makes it).
// The strings are filed under the one language and code page pair the record has,
// 0409 / 04b0, as "\StringFileInfo\040904b0\<Key>".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nqtrace {

constexpr char kVersionNoteName[] = "Qorv";
constexpr uint32_t kVersionNoteType = 1;

struct Translation {
  uint16_t language;
  uint16_t codePage;
};

class VersionRecord {
 public:
  // Reads "Key=Value\0..." texts; entries without '=' are skipped, a last text
  // without its '\0' is taken as it is.
  void ParseStrings(std::string_view descriptor);

  const std::vector<Translation>& translations() const { return translations_; }

  // The value at a path such as "\StringFileInfo\040904b0\FileVersion"; false when
  // the record has none.
  bool Query(std::string_view subBlock, std::string& value) const;

 private:
  std::vector<Translation> translations_{{0x0409, 0x04b0}};
  std::map<std::string, std::string, std::less<>> strings_;
};

enum class VersionReadStatus {
  kFound,
  kNone,       // no such file, not an ELF file (or a malformed one), or no record
  kReadError,  // the file went unreadable half way; `*error` holds the code
};

// Finds the version record of the file at `localPath`. Every offset and size read
// from the file is checked against the file before use.
VersionReadStatus ReadVersionRecord(const std::string& localPath, VersionRecord& record,
                                    int* error);

}  // namespace nqtrace
