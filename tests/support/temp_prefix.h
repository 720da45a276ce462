// A folder of one test's own: QORV_PREFIX points to it and TMPDIR to its "tmp"
// folder, so nothing a test writes lands in $HOME or among another test's files.
// Header only: fixtures of any component include it without a library.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qorv::testing {

class TempPrefix {
 public:
  // Makes "<system temp folder>/<tag>_XXXXXX" with its "tmp" folder and points the
  // environment at them; ok() is false when the folder cannot be made.
  explicit TempPrefix(const std::string& tag = "qorv_test") {
    // Taken once: TMPDIR points into a test's own folder afterwards.
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / (tag + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    std::filesystem::create_directories(path_ / "tmp");
    setenv("QORV_PREFIX", path_.c_str(), 1);
    setenv("TMPDIR", (path_ / "tmp").c_str(), 1);
  }
  // Removes the folder and everything in it. The environment keeps pointing at it:
  // changing it again here could race a thread the test left reading it, and the
  // next test points it at its own folder.
  ~TempPrefix() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qorv::testing
