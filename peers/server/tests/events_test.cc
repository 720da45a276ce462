// The notification port: every committed change reaches every notification
// connection as one line; nothing is sent for a refused change; only connections
// that bring the token a logged-in session was given are kept, and only while that
// session and its client last.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

TEST(ServerEvents, ChangesReachAnotherConnection) {
  TestServer server;
  TestClient watcher(server.port());
  ASSERT_EQ(watcher.Login(), "1");
  int fd = OpenNotifications(server, watcher);
  ASSERT_GE(fd, 0);

  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  ASSERT_EQ(admin.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  EXPECT_EQ(ReadLines(fd, 2), "new_messagelog_entry\norganization_created\tSales\n");
  ASSERT_EQ(admin.AddUser("alice", "Sales"), "1");
  EXPECT_EQ(ReadLines(fd, 2), "new_messagelog_entry\nuser_created\talice\n");
  // A refused change announces nothing; the next accepted one comes next.
  ASSERT_NE(admin.Call("nqsDeleteUser", "nobody"), "1");
  ASSERT_EQ(admin.Call("nqsDeleteUser", "alice"), "1");
  EXPECT_EQ(ReadLines(fd, 2), "new_messagelog_entry\nuser_deleted\talice\n");
  close(fd);
}

// True when the server closes `fd` within 5 s without sending anything.
bool ClosedSilently(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, 5000) != 1) return false;
  char byte;
  return recv(fd, &byte, 1, 0) <= 0;
}

TEST(ServerEvents, PortNeedsLoginAndUnaskedConnectionsAreClosed) {
  TestServer server;
  TestClient anonymous(server.port());
  EXPECT_EQ(anonymous.Call("nqrOpenNotificationPort"), "0~~Not logged in");
  int fd = ConnectLoopback(server.server().notifier().port());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(ClosedSilently(fd));
  close(fd);
  EXPECT_EQ(server.server().notifier().connection_count(), 0u);
}

// Another local process that connects first, with no token or a wrong one, is
// closed, hears nothing, and leaves the administrator's own connection alone.
TEST(ServerEvents, ForeignConnectionGetsNothingAndCostsTheAdminNothing) {
  TestServer server;
  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  std::vector<std::string> reply = Fields(admin.Call("nqrOpenNotificationPort"));
  ASSERT_EQ(reply.size(), 3u);
  ASSERT_EQ(reply[2].size(), 32u);  // the token
  int port = std::stoi(reply[1]);
  const char* const kForeignLines[] = {"", "0123456789ABCDEF0123456789ABCDEF\n", "\n"};
  for (const char* line : kForeignLines) {
    int foreign = ConnectLoopback(port);
    ASSERT_GE(foreign, 0);
    send(foreign, line, std::strlen(line), MSG_NOSIGNAL);
    EXPECT_TRUE(ClosedSilently(foreign)) << "line: " << line;
    close(foreign);
  }
  int own = ConnectLoopback(port);
  std::string token = reply[2] + "\n";
  ASSERT_GT(send(own, token.data(), token.size(), MSG_NOSIGNAL), 0);
  ASSERT_EQ(admin.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  EXPECT_EQ(ReadLines(own, 2), "new_messagelog_entry\norganization_created\tSales\n");
  // The token served once: a second connection with it is closed.
  int again = ConnectLoopback(port);
  send(again, token.data(), token.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(ClosedSilently(again));
  close(again);
  close(own);
}

TEST(ServerEvents, GrantExpiresAndEndsWithTheSession) {
  ServerOptions options;
  options.notify_grant_ms = 300;
  TestServer server(options);
  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  std::vector<std::string> reply = Fields(admin.Call("nqrOpenNotificationPort"));
  ASSERT_EQ(reply.size(), 3u);
  usleep(500 * 1000);
  int late = ConnectLoopback(std::stoi(reply[1]));
  std::string token = reply[2] + "\n";
  send(late, token.data(), token.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(ClosedSilently(late));
  close(late);

  int fd = OpenNotifications(server, admin);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(server.server().notifier().connection_count(), 1u);
  admin.Close();  // the session ends: its notification connection goes with it
  EXPECT_TRUE(ClosedSilently(fd));
  close(fd);
}

// Older clients send no token: let in only with the legacy option, from the asking
// address, once.
TEST(ServerEvents, TokenlessConnectionOnlyWithTheLegacyOption) {
  for (bool legacy : {false, true}) {
    ServerOptions options;
    options.notify_legacy = legacy;
    options.notify_grant_ms = 1000;
    TestServer server(options);
    TestClient admin(server.port());
    ASSERT_EQ(admin.Login(), "1");
    int fd = OpenNotifications(server, admin, /*send_token=*/false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(server.server().notifier().connection_count(), legacy ? 1u : 0u) << legacy;
    int second = ConnectLoopback(server.server().notifier().port());
    EXPECT_TRUE(ClosedSilently(second)) << legacy;
    close(second);
    close(fd);
  }
}

// A notification connection whose client has gone is closed without waiting for
// the next event.
TEST(ServerEvents, GoneClientsConnectionIsClosedAtOnce) {
  TestServer server;
  TestClient admin(server.port());
  ASSERT_EQ(admin.Login(), "1");
  for (int round = 0; round < 5; ++round) {
    int fd = OpenNotifications(server, admin);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(server.server().notifier().connection_count(), 1u);
    close(fd);
    for (int i = 0; i < 500 && server.server().notifier().connection_count() != 0; ++i) {
      usleep(10 * 1000);
    }
    EXPECT_EQ(server.server().notifier().connection_count(), 0u) << round;
  }
}

}  // namespace
}  // namespace qorv::server::testing
