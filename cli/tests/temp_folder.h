// A per-test temporary folder that also becomes QORV_PREFIX, TMPDIR and the current
// folder, so nothing a test does reaches $HOME or another test.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace cli::testing {

class TempFolder {
 public:
  TempFolder() {
    SaveEnv("QORV_PREFIX", prefix_);
    SaveEnv("TMPDIR", tmpdir_);
    std::string pattern = (std::filesystem::temp_directory_path() / "qorvcli.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    setenv("QORV_PREFIX", path_.c_str(), 1);
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~TempFolder() {
    RestoreEnv("QORV_PREFIX", prefix_);
    RestoreEnv("TMPDIR", tmpdir_);
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes `text` to `name` under the folder; returns the full path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void SaveEnv(const char* name, Saved& saved) {
    const char* value = getenv(name);
    saved.set = value != nullptr;
    if (value != nullptr) saved.value = value;
  }
  static void RestoreEnv(const char* name, const Saved& saved) {
    if (saved.set) {
      setenv(name, saved.value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  Saved prefix_;
  Saved tmpdir_;
  std::string path_;
  std::filesystem::path previous_;
};

}  // namespace cli::testing
