// Profile (ini) files from outside: every reader on any file content, then one write
// that must read back as written and keep every section that was there.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/scratch_folder.h"
#include "platform/profile.h"

namespace {

namespace {

// Letters and digits only, so that trimming and quote rules do not change the value.
std::string Plain(std::string text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

}  // namespace

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::string section = provider.ConsumeRandomLengthString(16);
  std::string key = provider.ConsumeRandomLengthString(16);
  std::string value = Plain(provider.ConsumeRandomLengthString(16));
  bool remove = provider.ConsumeBool();
  std::string path = fuzz::WriteScratchFile("fuzz.ini", provider.ConsumeRemainingBytesAsString());

  std::vector<std::string> before = platform::GetProfileSections(path);
  for (const std::string& name : before) platform::GetProfileKeys(path, name);
  platform::GetProfileString(path, section, key, "default");
  platform::GetProfileInt(path, section, key, 42);

  if (remove) {
    // A file may hold the key twice; only the call itself is checked here.
    platform::WriteProfileString(path, section, key, std::nullopt);
  } else if (platform::WriteProfileString(path, section, key, value)) {
    // Writing trims blanks (and CR) around the section and key names; reading takes them as
    // given, so the read-back uses the names as written.
    std::string got = platform::GetProfileString(path, Trim(section), Trim(key), "\x01missing");
    if (got != value) {
      std::fprintf(stderr, "section [%s] key [%s] value [%s] read back [%s]\n", section.c_str(),
                   key.c_str(), value.c_str(), got.c_str());
    }
    FUZZ_CHECK(got == value);
    std::vector<std::string> after = platform::GetProfileSections(path);
    FUZZ_CHECK(after.size() >= before.size());
    for (size_t i = 0; i < before.size(); ++i) FUZZ_CHECK(after[i] == before[i]);
  }
  return 0;
}
