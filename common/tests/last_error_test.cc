/*
 * Tests LastError under both stub rule sets: how given texts are cut and traced, the CRLF rule,
 * that Clear is not traced, and where the system text comes from when no text is given.
 */
#include "common/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/errors.h"

namespace {

std::string g_traced;
// Keeps the last traced line so that a test can compare it with the stored text.
void Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char line[2048];
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_traced = line;
}

TEST(LastErrorTest, GivenTextsAreCutToTheBufferAndTraced) {
  common::LastError client(common::kClientStubRules, Trace);
  client.Set(std::string(300, 'x').c_str(), "detail");
  // 300 x's plus ": detail" are cut to the client's 260 bytes, which leaves 259 characters and the
  // terminator.
  EXPECT_EQ(std::string(client.text()), std::string(259, 'x'));
  EXPECT_EQ(g_traced, "nqClient:nqcSetLastError: " + std::string(client.text()));

  client.Set("refused\r\n", "detail");
  // The client rules keep a given CRLF, so the detail follows it.
  EXPECT_STREQ(client.text(), "refused\r\n: detail");
  common::LastError server(common::kServerStubRules, Trace);
  server.Set("refused\r\n", "detail");
  EXPECT_STREQ(server.text(), "refused: detail");

  g_traced.clear();
  server.Clear();
  EXPECT_STREQ(server.text(), "");
  EXPECT_EQ(g_traced, "");  // clearing is not traced
}

TEST(LastErrorTest, TheSystemTextFallsBackToErrnoWhereTheRulesSaySo) {
  const std::string noFile = platform::SystemErrorText(platform::ErrorFromErrno(ENOENT));
  // With no platform error recorded, the client rules turn errno into a platform code.
  platform::SetLastError(0);
  errno = ENOENT;
  common::LastError client(common::kClientStubRules, Trace);
  client.SetNumbered(0, "a.txt");  // number 0: the system's text
  EXPECT_EQ(std::string(client.text()), noFile + ": a.txt");

  platform::SetLastError(platform::kErrorAccessDenied);
  common::LastError server(common::kServerStubRules, Trace);
  // The server rules use the recorded platform error and do not look at errno.
  server.Set(nullptr, nullptr);
  EXPECT_EQ(std::string(server.text()), platform::SystemErrorText(platform::kErrorAccessDenied));
}

}  // namespace
