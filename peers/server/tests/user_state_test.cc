// The user's login and move state that the console's user list shows, and the values
// of an organization's users in one answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

// Each test starts with a logged-in admin client and two users, ann and bob, in the root
// organization. Exec writes login and move rows straight into the store, since no request shown
// here creates them.
class UserStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(admin_.Login(), "1");
    ASSERT_EQ(admin_.AddUser("ann", "My Organization", 21), "1");
    ASSERT_EQ(admin_.AddUser("bob", "My Organization", 22), "1");
  }

  // The SQL runs in its own committed transaction on the server's store, bypassing the request
  // layer.
  void Exec(const std::string& sql) {
    Transaction tx(server_.server().store());
    tx.Exec(sql);
    tx.Commit();
  }

  TestServer server_;
  TestClient admin_{server_.port()};
};

TEST_F(UserStateTest, NeverLoggedOnAndNotMovedGivesZeros) {
  // The answer is the success flag, then the last login time, then the moved flag. A user with no
  // row in either table gives zeros.
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "ann"), "1~~0~~0");
}

TEST_F(UserStateTest, LoginTimeFollowsTheUserThroughARenameAndTheMoveIsSeen) {
  Exec("INSERT INTO user_logins(user_id, last_login) SELECT user_id, 1234567 FROM users"
       " WHERE name = 'ann'");
  // Login rows are keyed by user_id, so ann's row survives the rename. The moved row is keyed by a
  // name in different case, and bob still reads as moved.
  Exec("INSERT INTO moved_users(name, target, port, moved) VALUES('BOB', 'other', 1900, 'x')");
  ASSERT_EQ(admin_.Call("nqsRenameUser", "ann~~anna"), "1");
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "anna"), "1~~1234567~~0");
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "bob"), "1~~0~~1") << "names compare without case";
}

TEST_F(UserStateTest, RefusedRequests) {
  EXPECT_EQ(admin_.Call("nqsGetUserLoginInfo", "nobody"), "0~~The user nobody does not exist");
  // A call with no user name fails too, and a client that never logged in is refused.
  EXPECT_TRUE(admin_.Call("nqsGetUserLoginInfo").starts_with("0~~"));
  TestClient stranger(server_.port());
  EXPECT_TRUE(stranger.Call("nqsGetUserLoginInfo", "ann").starts_with("0~~Not logged in"));
}

// The organization's users in one answer hold, per user, what the two calls for one
// user give: the record without the organization and code page, then the login state.
TEST_F(UserStateTest, OrganizationUsersAnswerAsTheCallsForOneUserDo) {
  ASSERT_EQ(admin_.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  ASSERT_EQ(admin_.AddUser("carol", "Sales", 23), "1");
  Exec("INSERT INTO user_logins(user_id, last_login) SELECT user_id, 7654321 FROM users"
       " WHERE name = 'bob'");
  Exec("INSERT INTO moved_users(name, target, port, moved) VALUES('ann', 'other', 1900, 'x')");
  // The organization's name is given in lower case; the lookup still finds it.
  std::vector<std::string> answer = Fields(admin_.Call("nqsGetOrganizationUsers", "my organization"));
  std::vector<std::string> info = Fields(admin_.Call("nqsGetUserInfo", "ann"));
  ASSERT_EQ(info.size(), 17u);
  // The answer starts with the flag, the code page (ann's field 9) and the count of direct users,
  // 2.
  std::vector<std::string> expected = {"1", info[9], "2"};
  for (const char* user : {"ann", "bob"}) {
    info = Fields(admin_.Call("nqsGetUserInfo", user));
    std::vector<std::string> login = Fields(admin_.Call("nqsGetUserLoginInfo", user));
    expected.push_back(user);
    // Each user's entry is the name, then the user's info fields without the organization and the
    // code page, then the login fields without their leading flag.
    for (size_t i = 1; i < info.size(); ++i) {
      if (i != 8 && i != 9) expected.push_back(info[i]);  // organization, code page
    }
    expected.insert(expected.end(), login.begin() + 1, login.end());
  }
  EXPECT_EQ(answer, expected);
  // carol is only in Sales, so My Organization counts 2 users and Sales counts 1.
  EXPECT_EQ(Fields(admin_.Call("nqsGetOrganizationUsers", "Sales"))[2], "1") << "direct users only";
  ASSERT_EQ(admin_.Call("nqsAddNewOrganization", "Empty~~My Organization"), "1");
  // An organization with no users still answers flag, code page and count 0: three fields.
  EXPECT_EQ(Fields(admin_.Call("nqsGetOrganizationUsers", "Empty")).size(), 3u);
  EXPECT_EQ(admin_.Call("nqsGetOrganizationUsers", "nowhere"),
            "0~~The organization nowhere does not exist");
  EXPECT_TRUE(admin_.Call("nqsGetOrganizationUsers").starts_with("0~~"));
  TestClient stranger(server_.port());
  EXPECT_TRUE(stranger.Call("nqsGetOrganizationUsers", "Sales").starts_with("0~~Not logged in"));
}

}  // namespace
}  // namespace qorv::server::testing
