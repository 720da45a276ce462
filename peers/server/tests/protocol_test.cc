// The connection itself: version query and login, what is refused before login, and
// malformed input, which must end in a failure reply or a closed connection.
#include <gtest/gtest.h>

#include <string>

#include "peers/server/dispatch.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"
#include "transport/codec/scrambler.h"

namespace qorv::server::testing {
namespace {

TEST(ServerProtocol, VersionIsAnsweredBeforeLogin) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Call("nqrGetServerVersion"), "1~~11.1");
}

TEST(ServerProtocol, LoginAcceptedAndClientVersionTaken) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqrSetClientVersion", "5.0"), "1~~5.0");
  EXPECT_EQ(client.Call("nqsGetRootOrganization"), "1~~My Organization");
}

TEST(ServerProtocol, LoginRefusedWithTextAndRecorded) {
  TestServer server;
  struct Case {
    const char* user;
    const char* password;
  };
  const Case kCases[] = {{"admin", "wrong"}, {"nobody", "secret"}, {"ADMIN", ""}};
  for (const Case& c : kCases) {
    TestClient client(server.port());
    EXPECT_EQ(client.Login(c.user, c.password), "0~~Invalid user name or password") << c.user;
    EXPECT_EQ(client.Call("nqsGetNUsers"), "0~~Not logged in");
  }
  Transaction tx(server.server().store());
  Statement query = tx.Prepare("SELECT COUNT(*) FROM messagelog WHERE type = 1");
  query.Step();
  EXPECT_EQ(query.Int(0), 3);
}

TEST(ServerProtocol, ThirdRefusedLoginClosesTheConnection) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Login("admin", "a"), "0~~Invalid user name or password");
  EXPECT_EQ(client.Login("admin", "b"), "0~~Invalid user name or password");
  EXPECT_EQ(client.Login("admin", "c"), "0~~Invalid user name or password");
  EXPECT_TRUE(client.Closed());
}

TEST(ServerProtocol, AdminNamesIgnoreCase) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Login("ADMIN", "secret"), "1");
}

TEST(ServerProtocol, LoginWithBadPasswordFormIsRefused) {
  TestServer server;
  TestClient client(server.port());
  // Not a scrambled value: wrong length for the format.
  ASSERT_EQ(client.Call("nqrLogin", "admin~~4"), "1");
  ASSERT_TRUE(client.SendRaw("ABCD"));
  std::string result;
  ASSERT_TRUE(client.ReadFrame(result));
  EXPECT_EQ(result, "0~~Invalid user name or password");
  // Lengths outside 1..4096 are refused before any raw byte is read.
  EXPECT_EQ(client.Call("nqrLogin", "admin~~0"), "0~~Bad password length");
  EXPECT_EQ(client.Call("nqrLogin", "admin~~999999"), "0~~Bad password length");
}

// The claim of a granted move is a login of its own (move_grants_test.cc).
TEST(ServerProtocol, EveryFunctionButVersionAndLoginNeedsLogin) {
  TestServer server;
  for (const std::string& name : RegisteredFunctionNames()) {
    if (name == "nqrGetServerVersion" || name == "nqrLogin" || name == "nqsDeleteAllUsers" ||
        name == "nqsClaimUserMove") {
      continue;
    }
    const FunctionEntry* entry = FindFunction(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->access, Access::kLoggedIn) << name;
  }
  TestClient client(server.port());
  EXPECT_EQ(client.Call("nqsAddNewOrganization", "Sales~~My Organization"), "0~~Not logged in");
  EXPECT_EQ(client.Call("nqsNoSuchFunction"), "0~~Not logged in");
}

TEST(ServerProtocol, DeleteAllUsersWithoutLoginFromLoopbackIsRecorded) {
  TestServer server;
  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  ASSERT_EQ(admin.AddUser("alice"), "1");
  TestClient anonymous(server.port());
  EXPECT_EQ(anonymous.Call("nqsDeleteAllUsers"), "1");
  EXPECT_EQ(admin.Call("nqsGetNUsers"), "1~~0~~0~~0");
  Transaction tx(server.server().store());
  Statement query = tx.Prepare("SELECT source FROM messagelog WHERE description LIKE 'All users%'");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Text(0), "loopback 127.0.0.1");
}

TEST(ServerProtocol, UnknownFunctionAndWrongFieldCountsFail) {
  TestServer server;
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqsNoSuchFunction", "x"), "0~~Unknown server function: nqsNoSuchFunction");
  EXPECT_EQ(client.Call("nqsDeleteUser"), "0~~Wrong number of arguments: 1 expected, 0 received");
  EXPECT_EQ(client.Call("nqsDeleteUser", "a~~b"),
            "0~~Wrong number of arguments: 1 expected, 2 received");
  EXPECT_EQ(client.Call("nqsAddNewOrganization", "Sales"),
            "0~~Wrong number of arguments: 2 expected, 1 received");
  // An empty format counts as no arguments.
  EXPECT_EQ(client.Call("nqrGetTracing", "", true), "1~~0");
  // Still usable afterwards.
  EXPECT_EQ(client.Call("nqsGetNUsers"), "1~~0~~0~~0");
}

TEST(ServerProtocol, MalformedFramesCloseTheConnection) {
  TestServer server;
  struct Case {
    const char* garbage;
    const char* refusal;  // the frame sent before closing, if any
  };
  const Case kCases[] = {
      {"GET / HTTP/1.0\r\n\r\n", nullptr},
      {"99999999999", "0~~Request refused: 9999999999 bytes, more than the limit of 4096"},
      {"00000000-1xxxx", nullptr},
  };
  for (const Case& c : kCases) {
    TestClient client(server.port());
    ASSERT_TRUE(client.SendRaw(c.garbage));
    if (c.refusal) {
      std::string reply;
      ASSERT_TRUE(client.ReadFrame(reply)) << c.garbage;
      EXPECT_EQ(reply, c.refusal);
    }
    EXPECT_TRUE(client.Closed()) << c.garbage;
  }
  TestClient after(server.port());
  EXPECT_EQ(after.Call("nqrGetServerVersion"), "1~~11.1");
}

TEST(ServerProtocol, BodiesAreBoundedBeforeLogin) {
  TestServer server;
  TestClient client(server.port());
  // Announces 5000 bytes before login: over the pre-login limit, refused unread.
  ASSERT_TRUE(client.SendRaw("0000005000nqrGetServerVersion"));
  std::string reply;
  ASSERT_TRUE(client.ReadFrame(reply));
  EXPECT_EQ(reply, "0~~Request refused: 5000 bytes, more than the limit of 4096");
  EXPECT_TRUE(client.Closed());
  // After login the same size is fine.
  TestClient logged(server.port());
  ASSERT_EQ(logged.Login(), "1");
  EXPECT_EQ(logged.Call("nqsGetNUsers", std::string(5000, 'x')),
            "0~~Wrong number of arguments: 0 expected, 1 received");
}

TEST(ServerProtocol, SilentClientIsDroppedBeforeLogin) {
  ServerOptions options;
  options.login_timeout_ms = 1000;  // room for the password hash in sanitizer builds
  TestServer server(options);
  TestClient silent(server.port());
  EXPECT_TRUE(silent.Closed());
  // A logged-in client may stay silent past the login time.
  TestClient logged(server.port());
  ASSERT_EQ(logged.Login(), "1");
  usleep(1200 * 1000);
  EXPECT_EQ(logged.Call("nqsGetNUsers"), "1~~0~~0~~0");
}

TEST(ServerProtocol, ClientVanishingMidLoginLeavesServerServing) {
  TestServer server;
  {
    TestClient client(server.port());
    ASSERT_EQ(client.Call("nqrLogin", "admin~~100"), "1");
    ASSERT_TRUE(client.SendRaw("ABC"));
  }
  TestClient next(server.port());
  EXPECT_EQ(next.Login(), "1");
}

TEST(ServerProtocol, TracingSwitchAndCodePage) {
  TestServer server;
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqrSetTracing", "1"), "1");
  EXPECT_EQ(client.Call("nqrGetTracing", "", true), "1~~1");
  EXPECT_EQ(client.Call("nqrSetTracing", "0"), "1");
  EXPECT_EQ(client.Call("nqsGetServerCodepage"), "1~~1252");
}

}  // namespace
}  // namespace qorv::server::testing
