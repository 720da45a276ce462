// The trace file: line format, switching, fallbacks, size limit, and lines written
// by several threads and processes.
#include "trace/nqtrace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "trace/tests/trace_fixture.h"

namespace nqtrace_test {
namespace {

namespace fs = std::filesystem;

using TraceFileTest = TraceTest;

// With tracing off, neither a trace line nor the version call may create any file below the
// prefix, the temporary folder or the debug output.
TEST_F(TraceFileTest, TracingOffTouchesNothing) {
  nqtTrace("not written %d", 1);
  nqtTraceFileVersionInfo("/proc/self/exe");
  EXPECT_EQ(nqtGetTrace(), 0);
  EXPECT_TRUE(FilesBelow(Prefix()).empty());
  EXPECT_TRUE(FilesBelow(Temp()).empty());
  EXPECT_FALSE(fs::exists(DebugFile()));
}

// The debug output must hold exactly the same bytes as the trace file, so each line goes to both,
// each ending in a line feed.
TEST_F(TraceFileTest, LineCarriesTimeProcessAndThreadAndGoesToDebugOutput) {
  nqtSetTrace(1);
  nqtTrace("hello %d %s", 5, "world");
  std::vector<std::string> lines = ReadLines(DefaultTraceFile());
  ASSERT_EQ(lines.size(), 1u);
  TraceLine parsed;
  ASSERT_TRUE(ParseTraceLine(lines[0], parsed)) << lines[0];
  EXPECT_EQ(parsed.pid, std::to_string(getpid()));
  EXPECT_EQ(parsed.tid, std::to_string(gettid()));
  EXPECT_EQ(parsed.message, "hello 5 world");
  EXPECT_EQ(ReadFile(DebugFile()), ReadFile(DefaultTraceFile()));
  EXPECT_EQ(ReadFile(DefaultTraceFile()).back(), '\n');
}

// After switching off and on again, lines go to the default file, so switching off drops the name
// set earlier. nqtSetTraceFile returns 1 for a name and 0 for nullptr.
TEST_F(TraceFileTest, SwitchingOffForgetsTheNamedFile) {
  EXPECT_EQ(nqtSetTraceFile("c:\\logs\\mine.log"), 1);
  nqtSetTrace(1);
  EXPECT_EQ(nqtGetTrace(), 1);
  nqtTrace("one");
  nqtSetTrace(0);
  EXPECT_EQ(nqtGetTrace(), 0);
  nqtTrace("while off");
  nqtSetTrace(1);
  nqtTrace("two");
  EXPECT_EQ(MessagesOf(Prefix() / "drive_c" / "logs" / "mine.log"),
            std::vector<std::string>{"one"});
  EXPECT_EQ(MessagesOf(DefaultTraceFile()), std::vector<std::string>{"two"});
  EXPECT_EQ(nqtSetTraceFile(nullptr), 0);
}

// A drive-letter name lands below Prefix()/drive_<letter>, with '\\' and '/' both accepted as
// separators, and every missing folder on the way is created. The default file must stay unused.
TEST_F(TraceFileTest, MissingFoldersAreCreated) {
  struct Case {
    std::string name;
    fs::path expected;
  };
  const Case cases[] = {
      {"c:\\one\\two\\three\\t.log", Prefix() / "drive_c" / "one" / "two" / "three" / "t.log"},
      {(Root() / "a" / "b" / "t.log").string(), Root() / "a" / "b" / "t.log"},
      {"d:/mixed\\seps/t.log", Prefix() / "drive_d" / "mixed" / "seps" / "t.log"},
  };
  nqtSetTrace(1);
  for (const Case& c : cases) {
    nqtSetTraceFile(c.name.c_str());
    nqtTrace("into %s", "folders");
    EXPECT_EQ(MessagesOf(c.expected), std::vector<std::string>{"into folders"}) << c.name;
  }
  EXPECT_FALSE(fs::exists(DefaultTraceFile()));
}

// The full name is more than 300 characters: over 102 for the folder part plus 204 for the file
// part. So the cut to 259 always applies, and the file is expected under exactly that shorter
// name.
TEST_F(TraceFileTest, NameIsKeptToItsFirst259Characters) {
  std::string folder = (Root() / std::string(100, 'a')).string() + "/";
  std::string name = folder + std::string(200, 'b') + ".log";
  nqtSetTraceFile(name.c_str());
  nqtSetTrace(1);
  nqtTrace("cut name");
  EXPECT_EQ(MessagesOf(name.substr(0, 259)), std::vector<std::string>{"cut name"});
}

// A regular file where a folder is needed makes the named file impossible to open. Both lines
// reach the default file, so the fallback holds for every line, not only the first.
TEST_F(TraceFileTest, NamedFileThatCannotBeOpenedFallsBackToDefaultFile) {
  WriteFile(Root() / "blocker", "a file where a folder would be");
  nqtSetTraceFile((Root() / "blocker" / "t.log").c_str());
  nqtSetTrace(1);
  nqtTrace("first");
  nqtTrace("second");
  EXPECT_EQ(MessagesOf(DefaultTraceFile()), (std::vector<std::string>{"first", "second"}));
}

// Both the named and the default file are blocked. Lines then go to a log in the temporary folder,
// and the switch stays at 1.
TEST_F(TraceFileTest, OnlyTheTemporaryFolderLeftTakesEveryLine) {
  // A file where the folder of drive C would be: neither the named file nor the
  // default file can be opened.
  WriteFile(Prefix() / "drive_c", "");
  nqtSetTraceFile("c:\\sub\\t.log");
  nqtSetTrace(1);
  nqtTrace("first");
  nqtTrace("second");
  EXPECT_EQ(nqtGetTrace(), 1);
  EXPECT_EQ(MessagesOf(Temp() / "QorvClient.log"), (std::vector<std::string>{"first", "second"}));
}

// With no named file and the default blocked, only the debug output receives lines, and the
// temporary-folder log is not created.
TEST_F(TraceFileTest, DefaultFileThatCannotBeOpenedLeavesTheDebugOutput) {
  WriteFile(Prefix() / "drive_c", "");
  nqtSetTrace(1);
  nqtTrace("first");
  nqtTrace("second");
  EXPECT_EQ(nqtGetTrace(), 1);
  EXPECT_EQ(MessagesOf(DebugFile()), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(fs::exists(Temp() / "QorvClient.log"));
  // Naming a file enables the file again.
  nqtSetTraceFile((Root() / "named.log").c_str());
  nqtTrace("third");
  EXPECT_EQ(MessagesOf(Root() / "named.log"), std::vector<std::string>{"third"});
}

// The prefix, the root's blocker and TMPDIR's parent are all regular files, so no file can be
// opened anywhere, and the first line switches tracing off.
TEST_F(TraceFileTest, NoFileAnywhereSwitchesTracingOff) {
  WriteFile(Prefix() / "drive_c", "");
  WriteFile(Root() / "blocker", "");
  setenv("TMPDIR", (Root() / "blocker" / "tmp").c_str(), 1);
  nqtSetTraceFile("c:\\sub\\t.log");
  nqtSetTrace(1);
  nqtTrace("lost");
  EXPECT_EQ(nqtGetTrace(), 0);
}

// A '%' inside a %s argument is written as '_', while the caller's string stays unchanged. "%%" in
// the format still gives one '%'. So the argument "100%%" becomes "100__".
TEST_F(TraceFileTest, PercentInStringArgumentIsWrittenAsUnderscore) {
  nqtSetTrace(1);
  const char* argument = "50%";
  nqtTrace("%s done, %d%% of %s", argument, 7, "100%%");
  EXPECT_STREQ(argument, "50%");
  EXPECT_EQ(MessagesOf(DefaultTraceFile()), std::vector<std::string>{"50_ done, 7% of 100__"});
}

// 5000 'x' characters give a 4095-byte file with its only line feed at index 4094. So a line holds
// at most 4094 characters before its line feed.
TEST_F(TraceFileTest, LongMessageIsCutAndTheLineStillEnds) {
  nqtSetTrace(1);
  std::string longText(5000, 'x');
  nqtTrace("%s", longText.c_str());
  std::string file = ReadFile(DefaultTraceFile());
  EXPECT_EQ(file.size(), 4095u);
  EXPECT_EQ(file.back(), '\n');
  EXPECT_EQ(file.find('\n'), 4094u);

  // A message that just fits is kept whole.
  std::string line = file.substr(0, 4094);
  // The prefix is the stamp, pid, tid and their blanks. Filling the rest with 'y' makes a line of
  // exactly 4094 characters, which must come through uncut.
  size_t prefixLength = line.size() - MessageOf(line).size();
  fs::remove(DefaultTraceFile());
  std::string fitting(4094 - prefixLength, 'y');
  nqtTrace("%s", fitting.c_str());
  EXPECT_EQ(ReadFile(DefaultTraceFile()).size(), 4095u);
  EXPECT_EQ(MessagesOf(DefaultTraceFile()), std::vector<std::string>{fitting});
}

// Writes lines of about 100 characters until the trace file is rotated.
int WriteUntilRotated(const fs::path& file, int maxLines) {
  for (int i = 0; i < maxLines; ++i) {
    nqtTrace("line %03d %s", i, std::string(70, 'r').c_str());
    // Rotation renames the file away and nothing recreates it before the next line. So the file
    // missing right after a write marks the line that crossed the limit.
    if (!fs::exists(file)) return i;
  }
  return -1;
}

TEST_F(TraceFileTest, FilePastTheLimitIsClosedOffAndRenamed) {
  fs::path file = Root() / "logs" / "rot.log";
  fs::path backup = Root() / "logs" / "rot.log.bak";
  fs::create_directories(file.parent_path());
  WriteFile(backup, "an older backup\n");
  ApplyIni({"tracefile=" + file.string(), "maxfilesize=1", "trace=1"});

  int rotatedAt = WriteUntilRotated(file, 100);
  ASSERT_GT(rotatedAt, 0);
  std::vector<std::string> lines = ReadLines(backup);
  ASSERT_EQ(lines.size(), static_cast<size_t>(rotatedAt) + 4);
  size_t sizeBeforeClosing = 0;
  // Each line's length plus its line feed adds up to the file size just before the closing lines.
  // The size before the last line is at most 1024 and the size after it is above, so the check
  // happens after each write.
  for (int i = 0; i <= rotatedAt; ++i) sizeBeforeClosing += lines[i].size() + 1;
  EXPECT_GT(sizeBeforeClosing, 1024u);
  EXPECT_LE(sizeBeforeClosing - lines[rotatedAt].size() - 1, 1024u);
  EXPECT_EQ(MessageOf(lines[0]).substr(0, 8), "line 000");
  EXPECT_EQ(lines[rotatedAt + 1], "ftell: " + std::to_string(sizeBeforeClosing));
  EXPECT_EQ(lines[rotatedAt + 2], std::string(79, '-'));
  EXPECT_EQ(lines[rotatedAt + 3],
            "NOTE: MAX FILE SIZE(1024 Byte) EXCEEDED: NOW WRITING TO " + file.string());

  nqtTrace("after");
  EXPECT_EQ(MessagesOf(file), std::vector<std::string>{"after"});
}

// "-5" and "0" switch rotation off. An absent or empty key keeps the 1 KiB limit from the first
// ApplyIni. "2" means 2 KiB, which about 4 KiB of lines passes.
TEST_F(TraceFileTest, SizeLimitFromIni) {
  struct Case {
    const char* maxFileSize;  // nullptr: key absent
    bool rotates;
  };
  // Each case starts from a 1 KiB limit.
  const Case cases[] = {
      {"1", true}, {"-5", false}, {"0", false}, {nullptr, true}, {"", true}, {"2", true},
  };
  fs::path file = Root() / "size.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxFileSize ? c.maxFileSize : "(absent)");
    // Resetting to 1 KiB before each case means an absent or empty key is seen keeping the earlier
    // limit, not anything left over from the case before.
    ApplyIni({"maxfilesize=1", "trace=0"});
    std::vector<std::string> ini = {"tracefile=" + file.string(), "trace=1"};
    if (c.maxFileSize) ini.push_back(std::string("maxfilesize=") + c.maxFileSize);
    ApplyIni(ini);
    int rotatedAt = WriteUntilRotated(file, 40);  // about 4 KiB
    EXPECT_EQ(rotatedAt >= 0, c.rotates);
    EXPECT_EQ(fs::exists(Root() / "size.log.bak"), c.rotates);
    fs::remove(file);
    fs::remove(Root() / "size.log.bak");
  }
}

TEST_F(TraceFileTest, ThreadsWriteWholeLines) {
  // A negative limit disables rotation, so no line is moved to a backup. 800 distinct messages
  // then show that no line was lost or merged.
  ApplyIni({"maxfilesize=-5", "trace=1"});
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) nqtTrace("thread %d line %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> seen;
  for (const std::string& message : MessagesOf(DefaultTraceFile())) seen.insert(message);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(seen.count("thread 3 line 199"), 1u);
}

TEST_F(TraceFileTest, TwoProcessesAppendingLoseNoLine) {
  ApplyIni({"maxfilesize=-5", "trace=1"});
  constexpr int kLines = 500;
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // _exit skips atexit handlers and stdio flushing in the child, so the child does not run the
      // parent's test teardown.
      for (int i = 0; i < kLines; ++i) nqtTrace("child %d line %d %s", child, i, "padding");
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::map<std::string, int> seen;
  std::set<std::string> pids;
  for (const std::string& line : ReadLines(DefaultTraceFile())) {
    TraceLine parsed;
    ASSERT_TRUE(ParseTraceLine(line, parsed)) << line;
    pids.insert(parsed.pid);
    ++seen[parsed.message];
  }
  // Two pids and every message seen exactly once show that appends from separate processes neither
  // overwrite nor duplicate each other.
  EXPECT_EQ(pids.size(), 2u);
  EXPECT_EQ(seen.size(), 2u * kLines);
  for (const auto& [message, count] : seen) EXPECT_EQ(count, 1) << message;
}

}  // namespace
}  // namespace nqtrace_test
