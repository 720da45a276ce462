/*
 * Checks the mapping of errno values and getaddrinfo results to Windows error codes, that every
 * produced code has a message text, and that the last-error value belongs to each thread.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <thread>

namespace {

// Several errno values share a code: EACCES and EPERM both give 5, ENOSPC and EDQUOT both give
// 112, and 0 stays 0 for success.
TEST(ErrorsTest, FileErrnoValuesMapToWindowsCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {{0, 0},        {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5},
               {EPERM, 5},    {EBUSY, 32},   {EEXIST, 80}, {EINVAL, 87},
               {ENOSPC, 112}, {EDQUOT, 112}, {ENOMEM, 8},  {EHWPOISON, 31}};
  for (const Case& c : cases) EXPECT_EQ(platform::ErrorFromErrno(c.err), c.code) << c.err;
}

TEST(ErrorsTest, SocketErrnoValuesMapToSocketCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {{EINTR, 10004},      {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036},
               {EADDRINUSE, 10048}, {ENETUNREACH, 10051},  {ECONNABORTED, 10053},
               {ECONNRESET, 10054}, {EPIPE, 10054},        {ENOTCONN, 10057},
               {ETIMEDOUT, 10060},  {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065}};
  for (const Case& c : cases) EXPECT_EQ(platform::SocketErrorFromErrno(c.err), c.code) << c.err;
  // Whatever the errno, the code stays in the socket range.
  for (int err = 0; err < 200; ++err) {
    int code = platform::SocketErrorFromErrno(err);
    EXPECT_TRUE(code >= 10004 && code <= 10065) << err;
  }
  // The getaddrinfo code is accepted with either sign, so a negated EAI_NONAME still gives 11001.
  EXPECT_EQ(platform::SocketErrorFromGai(EAI_NONAME), 11001);
  EXPECT_EQ(platform::SocketErrorFromGai(-EAI_NONAME), 11001);
  EXPECT_EQ(platform::SocketErrorFromGai(EAI_AGAIN), 11002);
  EXPECT_EQ(platform::SocketErrorFromGai(EAI_FAIL), 11003);
}

// Sweeping errno 0 to 199 through both mappings proves no produced code lacks a text. A code with
// no text gets "Unknown error" followed by the number, as 4242 shows.
TEST(ErrorsTest, EveryProducedCodeHasAText) {
  for (int err = 0; err < 200; ++err) {
    EXPECT_TRUE(platform::SystemErrorTextKnown(platform::ErrorFromErrno(err))) << err;
    EXPECT_TRUE(platform::SystemErrorTextKnown(platform::SocketErrorFromErrno(err))) << err;
  }
  for (int code = 11001; code <= 11004; ++code) EXPECT_TRUE(platform::SystemErrorTextKnown(code));
  EXPECT_EQ(platform::SystemErrorText(10061),
            "No connection could be made because the target machine actively refused it.");
  EXPECT_EQ(platform::SystemErrorText(2), "The system cannot find the file specified.");
  EXPECT_FALSE(platform::SystemErrorTextKnown(4242));
  EXPECT_EQ(platform::SystemErrorText(4242), "Unknown error 4242");
}

// A new thread starts with last error 0, and its SetLastError(5) leaves the 183 set by the main
// thread in place.
TEST(ErrorsTest, LastErrorBelongsToTheThread) {
  platform::SetLastError(183);
  int other = -1;
  std::thread([&other] {
    other = platform::GetLastError();
    platform::SetLastError(5);
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(platform::GetLastError(), 183);
}

}  // namespace
