/*
 * Reads message catalogues into a map from number to text and chooses the catalogue file from the
 * user's locale language. LoadFromFolder tries the language's file and then the ENU one through
 * LoadFile. LoadFile replaces texts_ only after a file has been read.
 */
#include "platform/message_module.h"

#include <cstdlib>

#include "platform/file_util.h"
#include "platform/locale.h"
#include "platform/paths.h"

namespace platform {
namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'n' || next == 't' || next == '\\' || next == 'r') {
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

bool MessageModule::LoadFile(std::string_view path) {
  std::string text;
  if (!ReadWholeFile(LocalPath(path), text)) return false;
  texts_.clear();
  std::string_view rest = text;
  // A leading UTF-8 byte order mark is skipped so the first line's number still parses.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t tab = line.find('\t');
    // A line needs 1 to 10 characters before its first tab; other lines are skipped.
    if (tab == 0 || tab == std::string_view::npos || tab > 10) continue;
    unsigned long number = 0;
    bool digits = true;
    for (char c : line.substr(0, tab)) {
      if (c < '0' || c > '9')
        digits = false;
      else
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    // Non-digits or a value over 32 bits drop the line; a repeated number keeps the last line's
    // text.
    if (!digits || number > 0xFFFFFFFFul) continue;
    texts_[static_cast<unsigned>(number)] = Unescape(line.substr(tab + 1));
  }
  loaded_ = true;
  return true;
}

bool MessageModule::LoadBeside(const void* address) {
  std::string folder = DirName(ModuleFileName(address));
  return LoadFromFolder(folder.empty() ? "." : folder);
}

bool MessageModule::LoadFromFolder(std::string_view folder) {
  std::string base = std::string(folder) + "/QorvRes.";
  std::string language = CurrentLocale().language;
  if (!language.empty() && LoadFile(base + language)) return true;
  return LoadFile(base + "ENU");
}

std::string MessageModule::Text(unsigned number) const {
  auto it = texts_.find(number);
  return it == texts_.end() ? std::string() : it->second;
}

}  // namespace platform
