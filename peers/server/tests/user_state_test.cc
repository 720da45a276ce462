// The user's login and move state that the console's user list shows.
#include <gtest/gtest.h>

#include <string>

#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

class UserStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(admin_.Login(), "1");
    ASSERT_EQ(admin_.AddUser("ann", "My Organization", 21), "1");
    ASSERT_EQ(admin_.AddUser("bob", "My Organization", 22), "1");
  }

  void Exec(const std::string& sql) {
    Transaction tx(server_.server().store());
    tx.Exec(sql);
    tx.Commit();
  }

  TestServer server_;
  TestClient admin_{server_.port()};
};

TEST_F(UserStateTest, NeverLoggedOnAndNotMovedGivesZeros) {
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "ann"), "1~~0~~0");
}

TEST_F(UserStateTest, LoginTimeFollowsTheUserThroughARenameAndTheMoveIsSeen) {
  Exec("INSERT INTO user_logins(user_id, last_login) SELECT user_id, 1234567 FROM users"
       " WHERE name = 'ann'");
  Exec("INSERT INTO moved_users(name, target, port, moved) VALUES('BOB', 'other', 1900, 'x')");
  ASSERT_EQ(admin_.Call("nqsRenameUser", "ann~~anna"), "1");
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "anna"), "1~~1234567~~0");
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "bob"), "1~~0~~1") << "names compare without case";
}

TEST_F(UserStateTest, RefusedRequests) {
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "nobody"), "0~~The user nobody does not exist");
  EXPECT_TRUE(admin_.Call("nqsGetUserLoginInfo").starts_with("0~~"));
  TestClient stranger(server_.port());
  EXPECT_TRUE(stranger.Call("nqsGetUserLoginInfo", "ann").starts_with("0~~Not logged in"));
}

}  // namespace
}  // namespace qorv::server::testing
