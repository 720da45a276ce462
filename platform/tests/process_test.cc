/*
 * Checks the process helpers. SplitCommandLine breaks a Windows-style command line into arguments.
 * StartProcess runs a program, optionally in a given working folder, and returns its pid, or -1
 * with the last error set. WaitProcess waits up to a limit in milliseconds and reports how the
 * wait ended and the exit code, and TerminateProcess ends a child. StartDetached starts a program
 * that does not become our child. A program named by a drive path is resolved through the prefix
 * mapping, without regard to case.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/tests/test_support.h"

namespace {

using platform::WaitResult;

TEST(ProcessTest, SplitsWindowsCommandLines) {
  using V = std::vector<std::string>;
  // Quotes group blanks into one argument and are themselves removed.
  EXPECT_EQ(platform::SplitCommandLine("\"-plugin:Calvara Pelloric Server\" x"),
            (V{"-plugin:Calvara Pelloric Server", "x"}));
  EXPECT_EQ(platform::SplitCommandLine("  a\tb  "), (V{"a", "b"}));
  // A backslash before a quote makes the quote literal.
  EXPECT_EQ(platform::SplitCommandLine("say \\\"hi\\\""), (V{"say", "\"hi\""}));
  // Backslashes are literal unless they come before a quote, where a pair gives one backslash; an
  // empty pair of quotes gives an empty argument.
  EXPECT_EQ(platform::SplitCommandLine("C:\\dir\\ \"C:\\a b\\\\\" \"\""),
            (V{"C:\\dir\\", "C:\\a b\\", ""}));
  EXPECT_EQ(platform::SplitCommandLine(""), V{});
}

TEST(ProcessTest, ExitCodeAndWorkingFolder) {
  platform_test::TempPrefix prefix;
  // The second argument is the working folder, and the shell's pwd output written into it proves
  // that.
  pid_t pid = platform::StartProcess({"sh", "-c", "pwd > out.txt; exit 7"}, prefix.path().string());
  ASSERT_GT(pid, 0);
  int code = -1;
  EXPECT_EQ(platform::WaitProcess(pid, 10000, &code), WaitResult::kExited);
  EXPECT_EQ(code, 7);
  std::ifstream in(prefix.path().string() + "/out.txt");
  std::string folder;
  std::getline(in, folder);
  EXPECT_EQ(folder, prefix.path());
}

TEST(ProcessTest, WaitHonoursItsLimit) {
  pid_t pid = platform::StartProcess({"sleep", "5"});
  ASSERT_GT(pid, 0);
  auto start = std::chrono::steady_clock::now();
  int code = -1;
  // A 100 ms limit runs out while sleep is still running, and the call must return long before
  // sleep's 5 s.
  EXPECT_EQ(platform::WaitProcess(pid, 100, &code), WaitResult::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(platform::TerminateProcess(pid));
  // A timed-out wait leaves the child to be reaped; -1 waits with no limit.
  EXPECT_EQ(platform::WaitProcess(pid, -1, &code), WaitResult::kExited);
  // A child ended by signal 15 is reported as 128 plus the signal number, as a shell would report
  // it.
  EXPECT_EQ(code, 128 + 15);
}

TEST(ProcessTest, MissingProgramGivesFileNotFound) {
  platform_test::TempPrefix prefix;
  // The last error is cleared first, so the check shows that StartProcess itself set it.
  platform::SetLastError(0);
  EXPECT_EQ(platform::StartProcess({"no-such-program-qorv"}), -1);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  platform::SetLastError(0);
  EXPECT_EQ(platform::StartProcess({"C:\\Program Files\\none.exe"}), -1);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_FALSE(platform::StartDetached({"no-such-program-qorv"}));
  // An empty argument list also fails with -1.
  EXPECT_EQ(platform::StartProcess({}), -1);
}

TEST(ProcessTest, DrivePathProgramsRun) {
  platform_test::TempPrefix prefix;
  ASSERT_TRUE(platform::CreateFolders("C:\\Tools"));
  std::string script = prefix.path().string() + "/drive_c/Tools/Hello.sh";
  platform_test::WriteFile(script, "#!/bin/sh\nexit 3\n");
  // The script needs its execute bit to be runnable.
  chmod(script.c_str(), 0755);
  // The lowercase drive path must find Hello.sh through caseless resolution.
  pid_t pid = platform::StartProcess({"c:\\tools\\hello.sh"});
  ASSERT_GT(pid, 0);
  int code = -1;
  EXPECT_EQ(platform::WaitProcess(pid, 10000, &code), WaitResult::kExited);
  EXPECT_EQ(code, 3);
}

TEST(ProcessTest, DetachedProgramRunsOnItsOwn) {
  platform_test::TempPrefix prefix;
  std::string marker = prefix.path().string() + "/marker";
  ASSERT_TRUE(platform::StartDetached({"sh", "-c", "echo done > marker"}, prefix.path().string()));
  // A detached program gives us no pid to wait on, so this polls for up to 200 × 10 ms = 2 s.
  for (int i = 0; i < 200 && !platform::PathExists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(platform::PathExists(marker));
  // It is not our child: nothing is left for us to reap.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
