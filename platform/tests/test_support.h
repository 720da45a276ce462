// Helpers for the platform tests: locale, UTF-8 check, files and planted side names.
#pragma once

#include <string>

#include "tests/support/temp_prefix.h"

namespace platform_test {

// The per-test prefix folder every component's tests use.
using qorv::testing::TempPrefix;

// Sets LC_ALL (and so the system code page) for the object's lifetime, then restores
// what was there.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  bool hadValue_;
  std::string previous_;
};

// True when `text` is valid UTF-8, checked with iconv (apart from the registry's own
// UTF-8 handling).
bool IsValidUtf8(const std::string& text);

// Writes `text` to a file (folders must exist).
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

// Writes a file under each of the names the next `count` calls of
// platform::SideName(path, tag) would give, as writers killed before their rename
// leave them.
void PlantNextSideNames(const std::string& path, const char* tag, int count);

}  // namespace platform_test
