// The launcher, run as a program against a fresh registry.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "setup/ostrelsetup.h"
#include "setup/tests/setup_test_support.h"

namespace {

using setup_test::BuildFile;
using setup_test::ReadFile;
using setup_test::ReadLines;
using setup_test::SetupWorld;

class QorvGuisTest : public SetupWorld {
 protected:
  void SetUp() override {
    SetupWorld::SetUp();
    // No desktop: the warning goes to standard error only.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      unsetenv(name);
    }
  }

  // Runs the launcher with some arguments (which it ignores); its exit code, and its
  // standard error in `errors`.
  int RunLauncher(std::string& errors) {
    std::string errorFile = prefix + "/launcher.err";
    std::string command =
        "'" + BuildFile("bin/QorvGUIS") + "' -x \"some thing\" 2>'" + errorFile + "'";
    int status = std::system(command.c_str());
    errors = ReadFile(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The console host's record of its starts, once it holds `count` of them (the launcher
  // does not wait for the console).
  std::vector<std::string> WaitForLaunches(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines = ReadLines(prefix + "/console/launches.log");
      size_t ends = 0;
      for (const auto& line : lines) ends += line == "end";
      if (ends >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
};

TEST_F(QorvGuisTest, WithoutConsoleOnlyWarns) {
  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  EXPECT_EQ(errors, "Unable to start Explorer GUI\n");
  EXPECT_FALSE(std::filesystem::exists(prefix + "/console"));
}

TEST_F(QorvGuisTest, StartsConsoleWithPluginInOwnFolder) {
  ASSERT_EQ(RegisterOstrelPlugin("Calvara Pelloric Server", "ENU", 1, "p.so", "r", "h", "m",
                                 installerFolder.c_str()),
            0);
  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  EXPECT_EQ(errors, "");
  std::string launcherFolder = std::filesystem::canonical(BuildFile("bin")).string();
  EXPECT_EQ(WaitForLaunches(1),
            (std::vector<std::string>{"start", "cwd=" + launcherFolder,
                                      "arg=-plugin:Calvara Pelloric Server", "end"}));
}

TEST_F(QorvGuisTest, ConsoleThatCannotStartIsNotReported) {
  platform::RegSetString(platform::RegRoot::kLocalMachine, "Software\\Quintaris\\Ostrel2.1",
                         "ExePath", "C:\\Nowhere\\Ostrel21");
  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  EXPECT_EQ(errors, "");
}

}  // namespace
