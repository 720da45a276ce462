// ".reg" text from outside (an imported file, a hive edited by hand): parsing never
// fails, and what we write from a parse must parse back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/reg_format.h"

namespace {

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d >> 6) != 0x2) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF do not survive UTF-16.
    if ((n == 2 && code < 0x80) || (n == 3 && code < 0x800) || (n == 4 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One round may still change a value (a quoted string is cut at a NUL, a byte that is
  // not UTF-8 becomes a Latin-1 character). From the second round on, what we write
  // must read back as the same text.
  std::string once = platform::FormatRegText(platform::ParseRegText(bytes));
  // Whatever came in, the text we write is valid UTF-8.
  FUZZ_CHECK(ValidUtf8(once));
  std::vector<platform::RegSection> sections = platform::ParseRegText(once);
  std::string first = platform::FormatRegText(sections);
  std::vector<platform::RegSection> again = platform::ParseRegText(first);
  FUZZ_CHECK(again.size() == sections.size());
  FUZZ_CHECK(platform::FormatRegText(again) == first);
  // The wide form of the same text parses alike.
  FUZZ_CHECK(platform::FormatRegText(
                 platform::ParseRegText("\xFF\xFE" + platform::Utf8ToUtf16Le(first))) == first);
  return 0;
}
