// Log lines with the journal's priority prefix only when standard error is a journal
// stream (readiness and stop are tested on the program, in program_test.cc).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "peers/server/service_log.h"
#include "peers/server/tests/server_test_support.h"
#include "tests/support/temp_prefix.h"

namespace qorv::server::testing {
namespace {

// The journal value is "device:inode" of the stream's own file, and only an exact match counts.
// The next inode, a null or empty value, a value with no colon, and the right pair with trailing
// text all fail.
TEST(Service, JournalStreamIsRecognisedOnlyForItsOwnFile) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::FILE* file = std::fopen((temp.path().string() + "/stream").c_str(), "w");
  ASSERT_NE(file, nullptr);
  struct stat status {};
  ASSERT_EQ(fstat(fileno(file), &status), 0);
  // st_ino + 1 names some other file on the same device, so it must not match.
  std::string own = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  std::string other = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + 1);
  std::string trailing = own + "x";
  struct Case {
    const char* value;
    bool journal;
  };
  const Case kCases[] = {
      {own.c_str(), true},  {other.c_str(), false}, {nullptr, false},
      {"", false},          {"12", false},          {trailing.c_str(), false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsJournalStream(fileno(file), c.value), c.journal) << (c.value ? c.value : "null");
  }
  std::fclose(file);
}

// For the journal the line starts with the syslog priority in angle brackets (error 3, warning 4,
// info 6). A newline in the text becomes a space, so one message stays one journal line. Without
// the journal, the program name is the prefix instead.
TEST(Service, LogLinesCarryThePriorityOnlyForTheJournal) {
  EXPECT_EQ(LogLineText(LogLevel::kError, "cannot bind", true), "<3>cannot bind");
  EXPECT_EQ(LogLineText(LogLevel::kInfo, "stopped", true), "<6>stopped");
  EXPECT_EQ(LogLineText(LogLevel::kError, "cannot bind", false), "QorvServer: cannot bind");
  EXPECT_EQ(LogLineText(LogLevel::kWarning, "two\nlines", true), "<4>two lines");
}

}  // namespace
}  // namespace qorv::server::testing
