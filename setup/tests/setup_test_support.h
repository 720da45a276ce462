// A fresh world for each setup test: QORV_PREFIX and TMPDIR in a new temp folder, a
// western locale (system code page 1252), no forced system version, a browser new
// enough, and an installer folder that holds the stand-in console installer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "tests/support/temp_prefix.h"

namespace setup_test {

class SetupWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string prefix;           // QORV_PREFIX
  std::string temp;             // TMPDIR, with a trailing '/'
  std::string installerFolder;  // holds Ostrelsetup.exe (a link to the built one)

  // Exit codes the stand-in installer takes, one per run.
  void ForceInstallerExits(const std::vector<int>& codes);
  // The installer's run records (lines of runs.log) and the response file of run n.
  std::vector<std::string> InstallerRuns();
  std::string InstallerResponse(int run);
  // Lines of the broadcast log.
  std::vector<std::string> Broadcasts();

 private:
  std::optional<qorv::testing::TempPrefix> world_;
  std::unique_ptr<platform_test::ScopedLocale> locale_;
};

// The built file under $QORV_BUILD_DIR.
std::string BuildFile(const std::string& relative);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace setup_test
