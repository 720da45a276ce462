/*
 * Case folding touches only a to z, so UTF-8 multi-byte sequences pass through unchanged. The
 * comparisons work on upper-cased copies. CharacterCount counts every byte that does not start
 * with bits 10.
 */
#include "setup/text.h"

namespace ostrel {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return UpperAscii(a) == UpperAscii(b);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return UpperAscii(text).find(UpperAscii(part)) != std::string::npos;
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) {
    // Example: é is C3 A9. C3 counts and A9 does not, so two bytes count as one character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;  // not a continuation byte
  }
  return count;
}

}  // namespace ostrel
