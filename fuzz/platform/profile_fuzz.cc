// Profile (ini) files from outside: every reader on any file content, then one write
// that must read back as written and keep every section that was there.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/profile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Letters and digits only, so that trimming and quote rules do not change the value.
std::string Plain(std::string text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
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
    Check(platform::GetProfileString(path, section, key, "\x01missing") == value);
    std::vector<std::string> after = platform::GetProfileSections(path);
    Check(after.size() >= before.size());
    for (size_t i = 0; i < before.size(); ++i) Check(after[i] == before[i]);
  }
  return 0;
}
