#include "common/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"

namespace {

std::string g_traced;
void Trace(const char* text) {
  g_traced = text;
}

// The client library's rules and the server library's.
constexpr common::LastErrorRules kClient{.textSize = 260,
                                         .messageReadSize = 512,
                                         .errnoFallback = true,
                                         .numberZeroIsSystemText = true,
                                         .cutsCrLfOfGivenTexts = false,
                                         .trace = Trace};
constexpr common::LastErrorRules kServer{.textSize = 1024,
                                         .messageReadSize = 500,
                                         .errnoFallback = false,
                                         .numberZeroIsSystemText = false,
                                         .cutsCrLfOfGivenTexts = true,
                                         .trace = Trace};

TEST(LastErrorTest, GivenTextsAreCutToTheBufferAndTraced) {
  common::LastError client(kClient);
  client.Set(std::string(300, 'x').c_str(), "detail");
  EXPECT_EQ(std::string(client.text()), std::string(259, 'x'));
  EXPECT_EQ(g_traced, client.text());

  client.Set("refused\r\n", "detail");
  EXPECT_STREQ(client.text(), "refused\r\n: detail");
  common::LastError server(kServer);
  server.Set("refused\r\n", "detail");
  EXPECT_STREQ(server.text(), "refused: detail");

  g_traced.clear();
  server.Clear();
  EXPECT_STREQ(server.text(), "");
  EXPECT_EQ(g_traced, "");  // clearing is not traced
}

TEST(LastErrorTest, TheSystemTextFallsBackToErrnoWhereTheRulesSaySo) {
  const std::string noFile = platform::SystemErrorText(platform::ErrorFromErrno(ENOENT));
  platform::SetLastError(0);
  errno = ENOENT;
  common::LastError client(kClient);
  client.SetNumbered(0, "a.txt");  // number 0: the system's text
  EXPECT_EQ(std::string(client.text()), noFile + ": a.txt");

  platform::SetLastError(platform::kErrorAccessDenied);
  common::LastError server(kServer);
  server.Set(nullptr, nullptr);
  EXPECT_EQ(std::string(server.text()), platform::SystemErrorText(platform::kErrorAccessDenied));
}

}  // namespace
