// The notification port: every committed change reaches every notification
// connection as one line; nothing is sent for a refused change; only connections
// that a logged-in session asked for are kept.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until `lines` line feeds arrived or 5 s passed.
std::string ReadLines(int fd, int lines) {
  std::string text;
  while (std::count(text.begin(), text.end(), '\n') < lines) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 5000) <= 0) break;
    char buffer[512];
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// Opens a notification connection for `client` and waits until the server holds it.
int OpenNotifications(TestServer& server, TestClient& client) {
  std::vector<std::string> port = Fields(client.Call("nqrOpenNotificationPort"));
  if (port.size() != 2 || port[0] != "1") return -1;
  size_t before = server.server().notifier().connection_count();
  int fd = ConnectTo(std::stoi(port[1]));
  for (int i = 0; i < 500 && server.server().notifier().connection_count() == before; ++i) {
    usleep(10 * 1000);
  }
  return fd;
}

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

TEST(ServerEvents, PortNeedsLoginAndUnaskedConnectionsAreClosed) {
  TestServer server;
  TestClient anonymous(server.port());
  EXPECT_EQ(anonymous.Call("nqrOpenNotificationPort"), "0~~Not logged in");
  int fd = ConnectTo(server.server().notifier().port());
  ASSERT_GE(fd, 0);
  pollfd waiting{fd, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1);
  char byte;
  EXPECT_LE(recv(fd, &byte, 1, 0), 0);
  close(fd);
  EXPECT_EQ(server.server().notifier().connection_count(), 0u);
}

}  // namespace
}  // namespace qorv::server::testing
