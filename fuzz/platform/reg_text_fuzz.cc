// ".reg" text from outside (an imported file, a hive edited by hand): parsing never
// fails, and what we write from a parse must parse back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg_format.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<platform::RegSection> sections = platform::ParseRegText(bytes);
  std::string first = platform::FormatRegText(sections);
  std::vector<platform::RegSection> again = platform::ParseRegText(first);
  Check(again.size() == sections.size());
  Check(platform::FormatRegText(again) == first);
  // The wide form of the same text parses alike.
  Check(platform::FormatRegText(platform::ParseRegText("\xFF\xFE" + platform::Utf8ToUtf16Le(first))) ==
        first);
  return 0;
}
