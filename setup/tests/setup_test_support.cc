#include "setup/tests/setup_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry.h"

namespace setup_test {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string BuildFile(const std::string& relative) {
  // Test programs live in <build>/tests when started outside CTest.
  const char* build = getenv("QORV_BUILD_DIR");
  std::string folder =
      build && *build ? std::string(build)
                      : fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  return folder + "/" + relative;
}

namespace {

// The temporary folder the test program was started with (each test points TMPDIR
// into its own world).
const std::string& OriginalTemp() {
  static const std::string folder = [] {
    const char* env = getenv("TMPDIR");
    return std::string(env && *env ? env : "/tmp");
  }();
  return folder;
}

}  // namespace

void SetupWorld::SetUp() {
  std::string pattern = OriginalTemp() + "/qorv_setup_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  prefix = pattern;
  temp = prefix + "/tmp/";
  installerFolder = prefix + "/installer_image";
  fs::create_directories(temp);
  fs::create_directories(installerFolder);
  setenv("QORV_PREFIX", prefix.c_str(), 1);
  setenv("TMPDIR", temp.c_str(), 1);
  locale_ = std::make_unique<platform_test::ScopedLocale>("en_US.UTF-8");
  unsetenv("QORV_WINDOWS_VERSION");
  unsetenv("QORV_INSTALLER_EXIT");
  fs::create_symlink(BuildFile("bin/Ostrelsetup.exe"), installerFolder + "/Ostrelsetup.exe");
  ASSERT_EQ(platform::RegSetString(platform::RegRoot::kLocalMachine,
                                   "SOFTWARE\\Microsoft\\Internet Explorer", "Version", "6.0"),
            0);
}

void SetupWorld::TearDown() {
  std::error_code error;
  fs::remove_all(prefix, error);
  unsetenv("QORV_PREFIX");
  setenv("TMPDIR", OriginalTemp().c_str(), 1);
  locale_.reset();
  unsetenv("QORV_WINDOWS_VERSION");
}

void SetupWorld::ForceInstallerExits(const std::vector<int>& codes) {
  std::string text;
  for (int code : codes) text += std::to_string(code) + "\n";
  WriteFile(prefix + "/installer/exit_codes", text);
}

std::vector<std::string> SetupWorld::InstallerRuns() {
  return ReadLines(prefix + "/installer/runs.log");
}

std::string SetupWorld::InstallerResponse(int run) {
  return ReadFile(prefix + "/installer/run" + std::to_string(run) + ".rsp");
}

std::vector<std::string> SetupWorld::Broadcasts() {
  return ReadLines(prefix + "/windows/broadcast.log");
}

}  // namespace setup_test
