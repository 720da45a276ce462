// Login throttling on a clock of the test's own: growing waits, the lock, what is
// logged, and when a key starts afresh.
#include "peers/server/login_throttle.h"

#include <gtest/gtest.h>

namespace qorv::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class LoginThrottleTest : public ::testing::Test {
 protected:
  LoginThrottle throttle_{ThrottlePolicy{}, [this] { return now_; }};
  std::chrono::steady_clock::time_point now_{};

  // Refuses `count` logins, each as soon as it may be tried; the log lines of all.
  std::vector<std::string> RefuseMany(int count, const char* address, const char* name) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
      now_ += throttle_.Wait(address, name);
      for (std::string& line : throttle_.Refused(address, name)) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(LoginThrottleTest, WaitsGrowThenTheKeyIsLocked) {
  EXPECT_EQ(RefuseMany(5, "10.0.0.1", "admin").size(), 5u);  // one line per free refusal
  EXPECT_EQ(throttle_.Wait("10.0.0.1", "admin"), milliseconds(0));
  const milliseconds kExpected[] = {seconds(1), seconds(2), seconds(4), seconds(8)};
  for (milliseconds expected : kExpected) {
    throttle_.Refused("10.0.0.1", "admin");
    EXPECT_EQ(throttle_.Wait("10.0.0.1", "admin"), expected);
    EXPECT_EQ(throttle_.Wait("10.0.0.2", "admin"), expected) << "the name is held back too";
    EXPECT_EQ(throttle_.Wait("10.0.0.1", "other"), expected) << "the address is held back too";
    now_ += expected;
  }
  throttle_.Refused("10.0.0.1", "admin");  // the tenth
  EXPECT_EQ(throttle_.Wait("10.0.0.2", "ADMIN"), std::chrono::minutes(15));
  now_ += std::chrono::minutes(15);
  EXPECT_EQ(throttle_.Wait("10.0.0.2", "admin"), milliseconds(0));
  // A lock that ran out leaves one try, not five.
  EXPECT_TRUE(throttle_.Refused("10.0.0.1", "admin").empty());
  EXPECT_EQ(throttle_.Wait("10.0.0.1", "admin"), std::chrono::minutes(15));
  // Quiet for the lock time after the lock: forgotten, five free refusals again.
  now_ += std::chrono::minutes(30);
  EXPECT_EQ(RefuseMany(5, "10.0.0.1", "admin").size(), 5u);
  EXPECT_EQ(throttle_.Wait("10.0.0.1", "admin"), milliseconds(0));
}

TEST_F(LoginThrottleTest, EachEpisodeIsLoggedOnce) {
  std::vector<std::string> lines = RefuseMany(40, "127.0.0.1", "admin");
  ASSERT_EQ(lines.size(), 7u);  // five refusals, then one line for the address and the name
  EXPECT_EQ(lines[0], "Login refused for admin");
  EXPECT_EQ(lines[5].rfind("Logins from 127.0.0.1 throttled after 6 refusals", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6].rfind("Logins as admin throttled after 6 refusals", 0), 0u) << lines[6];
  // Any loopback address is the same computer; other names are held back with it.
  EXPECT_GT(throttle_.Wait("127.0.0.2", "someone"), milliseconds(0));
  EXPECT_TRUE(throttle_.Refused("127.0.0.2", "someone").empty());
}

TEST_F(LoginThrottleTest, ASuccessStartsBothKeysAfresh) {
  RefuseMany(6, "10.0.0.1", "admin");
  now_ += throttle_.Wait("10.0.0.1", "admin");
  throttle_.Succeeded("10.0.0.1", "Admin");
  EXPECT_EQ(RefuseMany(5, "10.0.0.1", "admin").size(), 5u);
  EXPECT_EQ(throttle_.Wait("10.0.0.1", "admin"), milliseconds(0));
}

TEST_F(LoginThrottleTest, RecordsAreBounded) {
  LoginThrottle small(ThrottlePolicy{.max_keys = 4}, [this] { return now_; });
  for (int i = 0; i < 100; ++i) {
    now_ += milliseconds(1);
    small.Refused("10.0.0." + std::to_string(i), "name" + std::to_string(i));
  }
  // The newest keys are kept, the oldest went first.
  for (int i = 0; i < 5; ++i) small.Refused("10.0.0.99", "name99");
  EXPECT_GT(small.Wait("10.0.0.99", "x"), milliseconds(0));
  for (int i = 0; i < 5; ++i) small.Refused("10.0.0.1", "name1");
  EXPECT_EQ(small.Wait("10.0.0.1", "x"), milliseconds(0)) << "forgotten, so only five refusals";
}

}  // namespace
}  // namespace qorv::server
