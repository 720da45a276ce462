// A per-test temporary folder that is QORV_PREFIX (its "tmp" folder TMPDIR) and the
// current folder, so nothing a test does reaches $HOME or another test, and files the
// program writes beside itself land there too.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/temp_prefix.h"

namespace cli::testing {

class TempFolder {
 public:
  TempFolder() {
    if (!prefix_.ok()) throw std::runtime_error("Cannot make the test's folder");
    path_ = prefix_.path().string();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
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
  qorv::testing::TempPrefix prefix_{"qorvcli"};
  std::string path_;
  std::filesystem::path previous_;
};

}  // namespace cli::testing
