/*
 * Helpers and the SetupWorld fixture for setup tests. SetUp makes a fresh TempPrefix world and
 * derives the prefix, temp and installer folder paths from it. It also sets a UTF-8 locale, clears
 * the forced-version and installer-exit variables, links the built Ostrelsetup.exe into the
 * installer folder and writes a browser version to the machine registry. The installer and
 * broadcast helpers only read or write files at fixed places under the prefix, so tests can set
 * exit codes before a run and inspect runs, response files and broadcasts after it.
 */
#include "setup/tests/setup_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry.h"

namespace setup_test {

namespace fs = std::filesystem;

// Reads in binary mode so CR LF pairs survive. A file that cannot be opened yields an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  // Creates the parent folders first, so tests can write under prefix/windows or prefix/installer
  // before anything else has made them.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// getline drops '\n' but keeps any '\r'. A missing file gives an empty vector.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string BuildFile(const std::string& relative) {
  // Test programs live in <build>/tests when started outside CTest.
  const char* build = getenv("QORV_BUILD_DIR");
  // An empty QORV_BUILD_DIR counts as unset. Otherwise the path goes two levels up from the
  // running program, e.g. /b/tests/setup_tests gives /b.
  std::string folder =
      build && *build ? std::string(build)
                      : fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  return folder + "/" + relative;
}

void SetupWorld::SetUp() {
  world_.emplace("qorv_setup");
  // ASSERT in SetUp returns early, so a failed world skips every step below.
  ASSERT_TRUE(world_->ok());
  prefix = world_->path().string();
  temp = prefix + "/tmp/";
  installerFolder = prefix + "/installer_image";
  fs::create_directories(installerFolder);
  locale_ = std::make_unique<platform_test::ScopedLocale>("en_US.UTF-8");
  unsetenv("QORV_WINDOWS_VERSION");
  unsetenv("QORV_INSTALLER_EXIT");
  // The link points at the built binary, so the installer folder runs the current build.
  fs::create_symlink(BuildFile("bin/Ostrelsetup.exe"), installerFolder + "/Ostrelsetup.exe");
  // The registry write must return 0; a failure stops SetUp.
  ASSERT_EQ(platform::RegSetString(platform::RegRoot::kLocalMachine,
                                   "SOFTWARE\\Microsoft\\Internet Explorer", "Version", "6.0"),
            0);
}

void SetupWorld::TearDown() {
  // TearDown clears the forced version again because tests set it after SetUp.
  world_.reset();
  locale_.reset();
  unsetenv("QORV_WINDOWS_VERSION");
}

void SetupWorld::ForceInstallerExits(const std::vector<int>& codes) {
  std::string text;
  // One code per line, in run order, e.g. {0, 3} gives "0\n3\n".
  for (int code : codes) text += std::to_string(code) + "\n";
  WriteFile(prefix + "/installer/exit_codes", text);
}

std::vector<std::string> SetupWorld::InstallerRuns() {
  return ReadLines(prefix + "/installer/runs.log");
}

// Each run's response file is named by its number, e.g. run 2 reads installer/run2.rsp.
std::string SetupWorld::InstallerResponse(int run) {
  return ReadFile(prefix + "/installer/run" + std::to_string(run) + ".rsp");
}

std::vector<std::string> SetupWorld::Broadcasts() {
  return ReadLines(prefix + "/windows/broadcast.log");
}

}  // namespace setup_test
