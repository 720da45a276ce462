// Moves granted by an administrator of the receiving server: a grant is for one user
// from one source's addresses, taken once, and logs the source in as the granting
// administrator; nothing else gets a source in.
#include <gtest/gtest.h>

#include <string>

#include "peers/server/admins.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

class MoveGrantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(SetAdmin(server_.server().store(), "boss", "pw-B", error)) << error;
    ASSERT_EQ(granter_.Login("boss", "pw-B"), "1");
  }

  std::string SourceOfLastEntry(const std::string& like) {
    Transaction tx(server_.server().store());
    Statement query =
        tx.Prepare("SELECT source FROM messagelog WHERE description LIKE ? ORDER BY id DESC");
    query.Bind(like);
    return query.Step() ? query.Text(0) : "";
  }

  TestServer server_;
  TestClient granter_{server_.port()};
};

TEST_F(MoveGrantTest, ClaimLogsTheSourceInAsTheGrantingAdministratorOnce) {
  ASSERT_EQ(granter_.Call("nqsGrantUserMove", "Jim~~127.0.0.1"), "1");
  TestClient source(server_.port());
  EXPECT_EQ(source.Call("nqsClaimUserMove", "jim"), "1") << "user names compare without case";
  ASSERT_EQ(source.Call("nqsAddNewOrganization", "Moved~~My Organization"), "1");
  EXPECT_EQ(SourceOfLastEntry("Organization%Moved%"), "admin boss");

  TestClient again(server_.port());
  EXPECT_TRUE(again.Call("nqsClaimUserMove", "jim").starts_with(
      "0~~No administrator of this server granted the move of user jim from 127.0.0.1"));
  EXPECT_TRUE(again.Closed()) << "a refused claim ends the connection";
}

TEST_F(MoveGrantTest, RefusedClaimsAndGrants) {
  ASSERT_EQ(granter_.Call("nqsGrantUserMove", "jim~~127.0.0.1"), "1");
  struct Case {
    const char* function;
    const char* fields;
    bool login;
    const char* reply_start;
  };
  const Case kCases[] = {
      {"nqsClaimUserMove", "ann", false, "0~~No administrator of this server granted"},
      {"nqsGrantUserMove", "jim~~127.0.0.1", false, "0~~Not logged in"},
      {"nqsGrantUserMove", "~~127.0.0.1", true, "0~~No user given"},
      {"nqsGrantUserMove", "jim~~", true, "0~~No source server given"},
      {"nqsGrantUserMove", "jim~~no-such-host.invalid", true, "0~~Cannot resolve"},
  };
  for (const Case& c : kCases) {
    TestClient client(server_.port());
    if (c.login) {
      ASSERT_EQ(client.Login("boss", "pw-B"), "1");
    }
    EXPECT_TRUE(client.Call(c.function, c.fields).starts_with(c.reply_start))
        << c.function << " " << c.fields;
  }
  // The grant for jim was not used up by the refusals.
  TestClient source(server_.port());
  EXPECT_EQ(source.Call("nqsClaimUserMove", "jim"), "1");
}

// A source on this computer may come in on any of its addresses: a grant for another
// address of this computer holds for a connection from 127.0.0.1.
TEST_F(MoveGrantTest, SourceOnThisComputerNamedAnotherWay) {
  ASSERT_EQ(granter_.Call("nqsGrantUserMove", "jim~~127.0.0.2"), "1");
  TestClient source(server_.port());
  EXPECT_EQ(source.Call("nqsClaimUserMove", "jim"), "1");
}

}  // namespace
}  // namespace qorv::server::testing
