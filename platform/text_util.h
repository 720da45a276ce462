// Small text helpers shared by the platform files: ASCII case rules (file, section,
// key and registry names compare without regard to ASCII case) and trimming.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline int ToLowerAscii(int c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
inline int ToUpperAscii(int c) {
  return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(static_cast<unsigned char>(a[i])) !=
        ToLowerAscii(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(c)));
  return out;
}

// Blanks are spaces and tabs (and the CR of a CR LF line end).
inline std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

}  // namespace platform
