/*
 * Tests the window-message layer. Names map case-insensitively to numbers at or above 0xC000. A
 * listener records its process under prefix/windows with the message and the signal it wants. A
 * broadcast signals each live listener of that message, returns how many it reached, appends name,
 * sender and count to broadcast.log, and deletes stale listener files. The cross-process test
 * forks a child and uses a pipe so the parent broadcasts only after the child has registered.
 */
#include "platform/window_message.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "setup/tests/setup_test_support.h"

namespace {

using setup_test::ReadLines;
using setup_test::SetupWorld;
using setup_test::WriteFile;

class WindowMessageTest : public SetupWorld {};

// Written from a signal handler while the test reads it, hence atomic.
std::atomic<int> g_usr1{0};

// Only case differs between the first two names, so they share a number. The name returned is the
// spelling first registered. An empty name gives 0, and 12 is no registered number, so it has no
// name and its broadcast returns -1.
TEST(RegisterWindowMessage, SameNameSameNumber) {
  unsigned terminate = platform::RegisterWindowMessage("Ostrel2.1_Terminate");
  EXPECT_GE(terminate, 0xC000u);
  EXPECT_EQ(platform::RegisterWindowMessage("OSTREL2.1_terminate"), terminate);
  EXPECT_NE(platform::RegisterWindowMessage("Ostrel2.0_Terminate"), terminate);
  EXPECT_EQ(platform::WindowMessageName(terminate), "Ostrel2.1_Terminate");
  EXPECT_EQ(platform::RegisterWindowMessage(""), 0u);
  EXPECT_EQ(platform::WindowMessageName(12), "");
  EXPECT_EQ(platform::BroadcastWindowMessage(12), -1);
}

// A child process listens for the terminate message and waits; the broadcast ends it.
TEST_F(WindowMessageTest, BroadcastReachesRegisteredListener) {
  unsigned terminate = platform::RegisterWindowMessage("Ostrel2.1_Terminate");
  // The pipe is a readiness handshake: the child writes one byte after registering.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child keeps SIGTERM's default action, so the broadcast kills it and the parent can check
    // WIFSIGNALED.
    bool ok = platform::ListenForWindowMessage("Ostrel2.1_Terminate", SIGTERM);
    char byte = ok ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    // One hundred one-second sleeps cap the child's life if no broadcast arrives.
    for (int i = 0; i < 100; ++i) sleep(1);  // ended by the broadcast, else gives up
    // _exit skips the test framework's exit handlers in the forked copy.
    _exit(0);
  }
  // Closing the parent's write end lets read return 0 instead of blocking if the child dies before
  // writing.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, '1');
  // The listener file is named by the child's process id.
  EXPECT_TRUE(std::filesystem::exists(prefix + "/windows/" + std::to_string(child)));

  // A listener of another message is not disturbed.
  unsigned other = platform::RegisterWindowMessage("Ostrel2.0_Terminate");
  // No process listens for the other message, so the count is 0, though the call is still logged.
  EXPECT_EQ(platform::BroadcastWindowMessage(other), 0);

  EXPECT_EQ(platform::BroadcastWindowMessage(terminate), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  auto log = ReadLines(prefix + "/windows/broadcast.log");
  std::string self = std::to_string(getpid());
  // Each log line holds the name, the broadcaster's id and the number reached, separated by tabs,
  // in call order.
  EXPECT_EQ(log, (std::vector<std::string>{"Ostrel2.0_Terminate\t" + self + "\t0",
                                           "Ostrel2.1_Terminate\t" + self + "\t1"}));
  // The ended listener's file goes with the next broadcast.
  EXPECT_EQ(platform::BroadcastWindowMessage(terminate), 0);
  EXPECT_FALSE(std::filesystem::exists(prefix + "/windows/" + std::to_string(child)));
}

// The test process itself listens here, so a broadcast reaching it counts 1. The SIGUSR1 handler
// counts deliveries.
TEST_F(WindowMessageTest, ListenerChoosesSignalAndStaleEntriesAreDropped) {
  struct sigaction action {};
  action.sa_handler = [](int) { ++g_usr1; };
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  unsigned message = platform::RegisterWindowMessage("Test_Wake");
  ASSERT_TRUE(platform::ListenForWindowMessage("Test_Wake", SIGUSR1));
  // A file left by a process whose id is now another process's (start time differs)
  // and one of a process that no longer exists are both stale.
  WriteFile(prefix + "/windows/1", "start 0\nTest_Wake 15\n");
  WriteFile(prefix + "/windows/999999999", "start 1\nTest_Wake 15\n");

  EXPECT_EQ(platform::BroadcastWindowMessage(message), 1);
  // Polls up to 100 ms for the signal to arrive.
  for (int i = 0; i < 100 && g_usr1 == 0; ++i) usleep(1000);
  EXPECT_EQ(g_usr1, 1);
  EXPECT_FALSE(std::filesystem::exists(prefix + "/windows/1"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/windows/999999999"));

  // After stopping, a broadcast reaches nobody and the counter stays at 1.
  platform::StopListeningForWindowMessages();
  EXPECT_EQ(platform::BroadcastWindowMessage(message), 0);
  EXPECT_EQ(g_usr1, 1);
  // Restores the handler that was in place before the test.
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(WindowMessageTest, ListenRefusesBadNamesAndSignals) {
  EXPECT_FALSE(platform::ListenForWindowMessage("", SIGTERM));
  // A space in the name is refused; the listener file separates name and signal with a space.
  EXPECT_FALSE(platform::ListenForWindowMessage("two words", SIGTERM));
  EXPECT_FALSE(platform::ListenForWindowMessage("Name", 0));
  // Signals 0 and 1000 are outside the valid range.
  EXPECT_FALSE(platform::ListenForWindowMessage("Name", 1000));
}

}  // namespace
