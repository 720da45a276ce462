// The connection itself: version query and login, what is refused before login, and
// malformed input, which must end in a failure reply or a closed connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "peers/server/admins.h"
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

// Counts the warning entries of the message log.
int64_t Warnings(TestServer& server) {
  Transaction tx(server.server().store());
  Statement query = tx.Prepare("SELECT COUNT(*) FROM messagelog WHERE type = 1");
  query.Step();
  return query.Int(0);
}

TEST(ServerProtocol, RefusedLoginsAreThrottledAcrossConnections) {
  TestServer server;
  for (int i = 0; i < 6; ++i) {
    TestClient guesser(server.port());
    EXPECT_EQ(guesser.Login("admin", "guess" + std::to_string(i)),
              "0~~Invalid user name or password");
  }
  // Even the right password waits, asked for on a new connection or not.
  TestClient late(server.port());
  EXPECT_EQ(late.Login("admin", "secret"), "0~~Too many refused logins: try again in 1 s");
  // Five refusals, then one entry each for the address and the name: none for the
  // tries held back.
  EXPECT_EQ(Warnings(server), 7);
}

TEST(ServerProtocol, OfferedNamesAreCutInTheLog) {
  TestServer server;
  TestClient client(server.port());
  EXPECT_EQ(client.Login(std::string(4000, 'n'), "x"), "0~~Invalid user name or password");
  Transaction tx(server.server().store());
  Statement query = tx.Prepare("SELECT description FROM messagelog WHERE type = 1");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Text(0), "Login refused for " + std::string(64, 'n') + "...");
}

// The time of a refusal must not tell which names exist: an unknown name costs the
// hash of a known one. The check runs on this thread, so its own CPU time is measured:
// other processes on a busy machine stretch the wall clock but not that (the fastest
// of a few runs, against half of it to spare noise).
TEST(ServerProtocol, UnknownAdminNamesCostTheSameHash) {
  TestServer server;
  auto thread_cpu_ns = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  };
  auto fastest = [&](const char* name) {
    std::int64_t best = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
      std::int64_t start = thread_cpu_ns();
      EXPECT_FALSE(CheckAdmin(server.server().store(), name, "wrong"));
      best = std::min(best, thread_cpu_ns() - start);
    }
    return best;
  };
  std::int64_t known = fastest("admin");
  std::int64_t unknown = fastest("nobody");
  EXPECT_GT(unknown * 2, known) << "unknown " << unknown << " ns, known " << known << " ns";
  EXPECT_TRUE(CheckAdmin(server.server().store(), "admin", "secret"));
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

// Sends "nqsDeleteAllUsers" without login from a socket of the OS user `uid` (IPv4,
// or IPv6 mapped onto 127.0.0.1) made in a child process; the reply body. Only
// async-signal-safe calls after fork: the test server's threads run on.
std::string DeleteAllAs(uid_t uid, int family, int port) {
  const char request[] = "0000000017nqsDeleteAllUsers";
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(static_cast<uint16_t>(port));
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = v4.sin_port;
  v6.sin6_addr.s6_addr[10] = v6.sin6_addr.s6_addr[11] = 0xff;
  std::memcpy(&v6.sin6_addr.s6_addr[12], &v4.sin_addr, 4);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "<pipe>";
  pid_t child = fork();
  if (child == 0) {
    char reply[256];
    ssize_t got = 0;
    if (setuid(uid) != 0) _exit(1);
    int fd = socket(family, SOCK_STREAM, 0);
    int connected = family == AF_INET ? connect(fd, reinterpret_cast<sockaddr*>(&v4), sizeof(v4))
                                      : connect(fd, reinterpret_cast<sockaddr*>(&v6), sizeof(v6));
    if (connected == 0 && write(fd, request, sizeof(request) - 1) > 0) {
      // Up to the end of the one reply frame (ten digits of length, then the body).
      for (ssize_t n, want = 10; got < want && (n = read(fd, reply + got, 255 - got)) > 0;) {
        got += n;
        if (got >= 10 && want == 10) {
          ssize_t length = 0;
          for (int i = 0; i < 10; ++i) length = length * 10 + (reply[i] - '0');
          want = 10 + (length < 245 ? length : 245);
        }
      }
    }
    if (got > 10 && write(pipe_fds[1], reply + 10, static_cast<size_t>(got - 10)) < 0) _exit(2);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string reply;
  char piece[256];
  for (ssize_t n; (n = read(pipe_fds[0], piece, sizeof(piece))) > 0;) reply.append(piece, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return reply;
}

// Any local user could otherwise wipe the store from loopback.
TEST(ServerProtocol, DeleteAllUsersWithoutLoginOnlyForTheServersOwnUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  TestServer server;
  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  ASSERT_EQ(admin.AddUser("alice"), "1");
  for (int family : {AF_INET, AF_INET6}) {
    EXPECT_EQ(DeleteAllAs(65534, family, server.port()),
              "0~~Not logged in (without a login only the server's own OS user may do this)")
        << family;
    EXPECT_EQ(admin.Call("nqsGetNUsers"), "1~~1~~1~~0");
  }
  for (int family : {AF_INET, AF_INET6}) {
    EXPECT_EQ(DeleteAllAs(geteuid(), family, server.port()), "1") << family;
    EXPECT_EQ(admin.Call("nqsGetNUsers"), "1~~0~~0~~0");
    ASSERT_EQ(admin.AddUser("alice"), "1");
  }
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
