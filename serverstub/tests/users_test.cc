// Request texts and reply reading of the users-and-organizations family against a
// scripted server.
#include <cstring>

#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using UsersTest = StubTest;

// frames()[0] is the version question the connect sends, so the first call's request is
// frames()[1].
TEST_F(UsersTest, SetActiveSendsNameAndFlag) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqsSetActive(cd, "alice", 1), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsSetActive~~alice~~1");
}

TEST_F(UsersTest, AddNewUserFormatFollowsServerVersion) {
  struct Case {
    const char* version;
    const char* request;
  };
  const Case kCases[] = {
      {"6.0", "nqsAddNewUser~~alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My Organization~~1024"},
      {"1.10", "nqsAddNewUser~~alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My Organization~~1024"},
      {"11.0", "nqsAddNewUser~~alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My Organization~~1024"},
      {"1.1", "nqsAddNewUser~~alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My Organization"},
  };
  for (const Case& c : kCases) {
    // Names the version in each assertion message, since one test body runs all four cases.
    SCOPED_TRACE(c.version);
    ScriptedPeer peer;
    AnswerVersion(peer, c.version).ReadFrame().SendFrame("1");
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(
        nqsAddNewUser(cd, "alice", "pw", "Default", "", 17, 1, 0, 0, 0, "My Organization", 1024),
        1);
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.frames()[1], c.request);
    nqrDisconnect(cd);
  }
}

// A refused call returns 0 and stores the server's text after "0~~" as the last error. The
// script's second frame pair answers the delete, which is frames()[2].
TEST_F(UsersTest, RefusalLeavesServerTextAsLastError) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~User exists").ReadFrame().SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(
      nqsAddNewUser(cd, "alice", "pw", "Default", "", 17, 1, 0, 0, 0, "My Organization", 1024), 0);
  EXPECT_STREQ(nqsGetLastError(), "User exists");
  // A later success does not clear it.
  EXPECT_EQ(nqsDeleteUser(cd, "bob"), 1);
  EXPECT_STREQ(nqsGetLastError(), "User exists");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[2], "nqsDeleteUser~~bob");
}

// The reply "1~~3~~4" carries two of the three counts. Reading stops at the third, a and b keep
// what was read, c keeps its -1, and the missing field sets the fixed message.
TEST_F(UsersTest, MissingReplyFieldFailsWithMessage11209) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~3~~4");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int a = -1, b = -1, c = -1;
  nqsGetNUsers(cd, &a, &b, &c);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);  // fields already stored stay stored
  EXPECT_EQ(c, -1);
  EXPECT_STREQ(nqsGetLastError(), "The server reply holds no more fields");
}

// The reply of nqsGetUserInfo with the password scrambled and the code page `codepage`.
std::string UserInfoReply(const char* codepage, bool withU16) {
  char hex[84];
  nqrEnCryptAndConvToHexN("secret", hex, sizeof hex);
  std::string reply = std::string("1~~") + hex + "~~Default~~C:\\Data~~7~~1~~2~~3~~text8~~" +
                      codepage + "~~10~~11~~12~~text13~~text14~~15";
  if (withU16) reply += "~~16";
  return reply;
}

// With the fixture's en_US.UTF-8 setting, the test expects 1252 to be the local ANSI code page, so
// the reply's 1252 is reported as 0. The password comes back unscrambled.
TEST_F(UsersTest, GetUserInfoReadsAllFieldsAndMapsLocalCodePage) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame(UserInfoReply("1252", true));
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char password[1024], t2[1024], t3[1024], t8[1024], t13[1024], t14[1024];
  unsigned long u4 = 0, u10 = 0, u11 = 0, u12 = 0, u15 = 0, u16 = 0;
  int i5 = 0, i6 = 0, i7 = 0, cp = -1;
  ASSERT_EQ(nqsGetUserInfo(cd, "alice", password, t2, t3, &u4, &i5, &i6, &i7, t8, &cp, &u10, &u11,
                           &u12, t13, t14, &u15, &u16),
            1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetUserInfo~~alice");
  EXPECT_STREQ(password, "secret");
  EXPECT_STREQ(t2, "Default");
  EXPECT_STREQ(t3, "C:\\Data");
  EXPECT_EQ(u4, 7u);
  EXPECT_EQ(i7, 3);
  EXPECT_STREQ(t8, "text8");
  EXPECT_EQ(cp, 0);  // the local ANSI code page reads as 0
  EXPECT_STREQ(t14, "text14");
  EXPECT_EQ(u15, 15u);
  EXPECT_EQ(u16, 16u);
}

// A 1.1 server sends no sixteenth field and the reader does not ask for one, so u16 keeps its
// preset 99. 932 is not the local page and stays as sent.
TEST_F(UsersTest, GetUserInfoFromOldestServerLeavesLastFieldAlone) {
  ScriptedPeer peer;
  AnswerVersion(peer, "1.1").ReadFrame().SendFrame(UserInfoReply("932", false));
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char password[1024], t2[1024], t3[1024], t8[1024], t13[1024], t14[1024];
  unsigned long u4 = 0, u10 = 0, u11 = 0, u12 = 0, u15 = 0, u16 = 99;
  int i5 = 0, i6 = 0, i7 = 0, cp = -1;
  ASSERT_EQ(nqsGetUserInfo(cd, "alice", password, t2, t3, &u4, &i5, &i6, &i7, t8, &cp, &u10, &u11,
                           &u12, t13, t14, &u15, &u16),
            1);
  EXPECT_EQ(cp, 932);
  EXPECT_EQ(u16, 99u);
}

TEST_F(UsersTest, SetUserInfoSendsPasswordScrambled) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  ASSERT_EQ(nqsSetUserInfo(cd, "alice", "pw", "Default", "C:\\D", "", 17, 1, 0, 0), 1);
  ASSERT_TRUE(peer.WaitDone());
  // The scrambled form is not the same twice; it must unscramble to the password.
  const std::string request = peer.frames()[1];
  const std::string head = "nqsSetUserInfo~~alice~~";
  const std::string tail = "~~Default~~C:\\D~~~~17~~1~~0~~0";
  ASSERT_EQ(request.compare(0, head.size(), head), 0) << request;
  ASSERT_GT(request.size(), head.size() + tail.size());
  ASSERT_EQ(request.substr(request.size() - tail.size()), tail) << request;
  // The scrambled hex is whatever lies between the fixed head and tail. Both are checked first so
  // the slice bounds cannot run past the request.
  std::string hex = request.substr(head.size(), request.size() - head.size() - tail.size());
  char plain[84];
  // The decoder's result must be non-negative before the plain text is read.
  ASSERT_GE(nqrHexToBinAndDecryptN(hex.c_str(), plain, sizeof plain), 0);
  EXPECT_STREQ(plain, "pw");
}

// Forty characters are too many to scramble, so the call fails before any request. The peer is
// scripted only for the version exchange and must have read exactly one frame when the connection
// closes.
TEST_F(UsersTest, SetUserInfoRefusesPasswordTooLongToScramble) {
  ScriptedPeer peer;
  AnswerVersion(peer);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  std::string longPassword(40, 'x');
  EXPECT_EQ(nqsSetUserInfo(cd, "alice", longPassword.c_str(), "Default", "", "", 1, 1, 0, 0), 0);
  EXPECT_STRNE(nqsGetLastError(), "");
  ASSERT_TRUE(peer.WaitDone());
  nqrDisconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  EXPECT_EQ(peer.frames().size(), 1u);  // nothing sent
}

// The request carries the node 5 passed in. The reply gives the root name and writes 2 back into
// `node`, and each next call reads one name and kind pair from that same reply without a new
// request.
TEST_F(UsersTest, TreeListIsReadPairByPairUntilNull) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~My Organization~~2~~Sales~~1~~alice~~0");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  unsigned long node = 5;
  const char* root = nqsGetTreeList(cd, &node);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root, "My Organization");
  EXPECT_EQ(node, 2u);
  int kind = -1;
  const char* item = nqsGetTreeListNext(cd, &kind);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "Sales");
  EXPECT_EQ(kind, 1);
  item = nqsGetTreeListNext(cd, &kind);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "alice");
  EXPECT_EQ(kind, 0);
  // Once the pairs run out, the call returns null and leaves `kind` untouched, as the preset 42
  // shows.
  kind = 42;
  EXPECT_EQ(nqsGetTreeListNext(cd, &kind), nullptr);
  EXPECT_EQ(kind, 42);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetTreeList~~5");
  EXPECT_STREQ(nqsGetLastError(), "");  // tree readers leave the library's text alone
}

// nqsGetRootOrganization takes no size, so from a 3000-character name it writes 1023 characters
// and the terminator. The '#' just past 1024 bytes shows nothing was written further.
TEST_F(UsersTest, LongServerTextIsCutToTheCallerBuffer) {
  ScriptedPeer peer;
  std::string longName(3000, 'n');
  AnswerVersion(peer).ReadFrame().SendFrame("1~~" + longName);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char out[1024 + 8];
  std::memset(out, '#', sizeof out);
  nqsGetRootOrganization(cd, out);
  EXPECT_EQ(std::strlen(out), 1023u);
  EXPECT_EQ(out[1024], '#');
}

// A 5-byte buffer holds "SERV" and its terminator. The refused second call returns the same buffer
// emptied and stores "denied".
TEST_F(UsersTest, ComputerNameIsCutAndEmptiedOnFailure) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~SERVER01").ReadFrame().SendFrame("0~~denied");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char out[5];
  EXPECT_STREQ(nqsGetComputerName(cd, out, sizeof out), "SERV");
  EXPECT_STREQ(nqsGetComputerName(cd, out, sizeof out), "");
  EXPECT_STREQ(nqsGetLastError(), "denied");
}

}  // namespace
}  // namespace serverstub_test
