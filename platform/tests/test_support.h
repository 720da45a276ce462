// Helpers for the platform tests: a per-test temp folder used as QORV_PREFIX.
#pragma once

#include <string>

namespace platform_test {

// Creates a fresh folder under $TMPDIR (or /tmp), sets QORV_PREFIX to it, and removes
// it again on destruction.
class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `text` to a file (folders must exist).
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

}  // namespace platform_test
