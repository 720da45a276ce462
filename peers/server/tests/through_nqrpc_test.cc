// The server driven through the transport library, as the stubs and programs drive
// it: connect and version, login, calls, file transfer both ways, the notifier.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/tests/recording_sink.h"
#include "peers/server/tests/server_test_support.h"
#include "transport/nqrpc.h"

namespace qorv::server::testing {
namespace {

std::string Arg(ConnectDescr* cd) {
  char buffer[1024] = {};
  if (!nqrGetNextArg_s(buffer, cd)) return "<none>";
  return buffer;
}

TEST(ThroughNqrpc, LoginCallsAndRefusals) {
  TestServer server;
  ConnectDescr* cd = nqrConnect("127.0.0.1", server.port());
  ASSERT_NE(cd, nullptr) << nqrGetLastErrorC(nullptr);
  char version[32] = {};
  nqrGetServerVersion(cd, version);
  EXPECT_STREQ(version, "11.1");
  // Before login a call returns 0 and the descriptor's last error says why. The connection stays
  // usable for the logins that follow.
  EXPECT_EQ(nqrCall(cd, "nqsGetNUsers", nullptr), 0);
  EXPECT_STREQ(nqrGetLastErrorC(cd), "Not logged in");
  EXPECT_EQ(nqrLogin(cd, "admin", "wrong"), 0);
  EXPECT_NE(std::strstr(nqrGetLastErrorC(cd), "Invalid user name or password"), nullptr);
  EXPECT_NE(nqrLogin(cd, "admin", "secret"), 0) << nqrGetLastErrorC(cd);
  // On a fresh server the next user ID is 1000. It then goes in as the fifth field of the new
  // user.
  ASSERT_EQ(nqrCall(cd, "nqsGetNewUserID", nullptr), 1);
  unsigned long id = 0;
  ASSERT_EQ(nqrGetNextArg_ulong(&id, cd), 1);
  EXPECT_EQ(id, 1000u);
  // Eleven fields joined by "~~", in the order the add-user call reads them. The organization
  // named must already exist; here it is the root one.
  EXPECT_EQ(nqrCall(cd, "nqsAddNewUser", "%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu~~%d~~%s~~%lu", "alice",
                    "pw", "Default", "", id, 1, 0, 0ul, 0, "My Organization", 1024ul),
            1)
      << nqrGetLastErrorC(cd);
  EXPECT_EQ(nqrCall(cd, "nqsGetRootOrganization", nullptr), 1);
  EXPECT_EQ(Arg(cd), "My Organization");
  int codepage = -1;
  // Only the call's success is checked, not the code page value.
  EXPECT_EQ(nqrGetServerCodepage(cd, &codepage), 1);
  EXPECT_EQ(nqrDisconnect(cd), 1);
}

TEST(ThroughNqrpc, FileTransferBothWays) {
  TestServer server;
  ConnectDescr* cd = nqrConnect("127.0.0.1", server.port());
  ASSERT_NE(cd, nullptr);
  ASSERT_NE(nqrLogin(cd, "admin", "secret"), 0);
  qorv::testing::TempPrefix local("qorv_server");
  std::string source = local.path().string() + "/clients.txt";
  std::string content(200000, 'q');
  std::ofstream(source, std::ios::binary) << content;
  EXPECT_EQ(nqrSendFile(cd, 8, source.c_str(), "clients.txt", 0, 0, 1), 1) << nqrGetLastErrorC(cd);
  char out_path[300] = {};
  // The file is fetched back under another name, so the comparison reads the downloaded copy and
  // not the source.
  EXPECT_EQ(
      nqrGetFileFromServer(cd, "clients.txt", nullptr, "back.txt", local.path().c_str(), out_path),
      1)
      << nqrGetLastErrorC(cd);
  std::ifstream back(local.path().string() + "/back.txt", std::ios::binary);
  std::stringstream text;
  text << back.rdbuf();
  EXPECT_EQ(text.str(), content);
  // A name that steps up out of the server's files folder with a backslash-separated parent step
  // is refused with 0.
  EXPECT_EQ(
      nqrGetFileFromServer(cd, "..\\QorvServer.db", nullptr, "x", local.path().c_str(), out_path),
      0);
  nqrDisconnect(cd);
}

TEST(ThroughNqrpc, NotifierHearsAnotherConnectionsChange) {
  TestServer server;
  ConnectDescr* watcher = nqrConnect("127.0.0.1", server.port());
  ASSERT_NE(watcher, nullptr);
  ASSERT_NE(nqrLogin(watcher, "admin", "secret"), 0);
  RecordingSink sink;
  ASSERT_EQ(nqrInitAdminClientNotifier(watcher, &sink), 1) << nqrGetLastErrorC(watcher);
  // Waits up to 5 s (500 × 10 ms) until the server counts the watcher's notifier connection, so
  // the change below is made only after the watcher is listening.
  for (int i = 0; i < 500 && server.server().notifier().connection_count() == 0; ++i) {
    usleep(10 * 1000);
  }
  // A second connection, by host name, makes the change; the event must reach the first
  // connection.
  ConnectDescr* admin = nqrConnect("localhost", server.port());
  ASSERT_NE(admin, nullptr);
  ASSERT_NE(nqrLogin(admin, "admin", "secret"), 0);
  ASSERT_EQ(nqrCall(admin, "nqsAddNewOrganization", "%s~~%s", "Sales", "My Organization"), 1);
  // The notifier pauses 2 s after each delivered event.
  for (int i = 0; i < 1000 && !sink.Saw(kNqrEventOrganizationCreated); ++i) usleep(10 * 1000);
  // The wait above allows up to 10 s, which covers the notifier's pause after an earlier event.
  EXPECT_TRUE(sink.Saw(kNqrEventOrganizationCreated));
  nqrDisconnect(admin);
  nqrDisconnect(watcher);
}

}  // namespace
}  // namespace qorv::server::testing
