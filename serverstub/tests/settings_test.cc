// Server settings: scrambled passwords, the default configuration name, the ranges
// of the disk queries, against a scripted server.
#include <cstring>

#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using SettingsTest = StubTest;

// Scrambles `plain` the way the server sends protection passwords, into an 84-character hex buffer
// whose size is passed so the call stays within it.
std::string Scrambled(const char* plain) {
  char hex[84];
  nqrEnCryptAndConvToHexN(plain, hex, sizeof hex);
  return hex;
}

// The reply holds five fields after the status: tape1, b, the scrambled server password, d and an
// empty last field. The server password must come back unscrambled, and `local` is preset to "old"
// to show that the empty field overwrites it.
TEST_F(SettingsTest, ProtectionPasswordsAreUnscrambledAndAnEmptyOneStaysEmpty) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~tape1~~b~~" + Scrambled("serverpw") + "~~d~~");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char t1[1024], t2[1024], server[1024], t4[1024], local[1024];
  std::strcpy(local, "old");
  ASSERT_EQ(nqsGetDataProtectionSecurityData(cd, t1, t2, server, t4, local), 1);
  EXPECT_STREQ(t1, "tape1");
  EXPECT_STREQ(server, "serverpw");
  EXPECT_STREQ(t4, "d");
  EXPECT_STREQ(local, "");
}

// The script answers get, get, set, get in that order, so frames()[3] is the set request. The
// failing get after the set shows that the name comes from the set's own reply, Lab.cfg cut to its
// bare name.
TEST_F(SettingsTest, DefaultConfigNameIsTheBareNameAndSurvivesAFailure) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~C:\\Server\\Configs\\Office.cfg")
      .ReadFrame()
      .SendFrame("0~~busy elsewhere")
      .ReadFrame()
      .SendFrame("1~~C:\\Server\\Configs\\Lab.cfg")
      .ReadFrame()
      .SendFrame("0~~busy elsewhere");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char name[1024];
  ASSERT_EQ(nqsGetDefaultConfigName(cd, name), 1);
  EXPECT_STREQ(name, "Office");
  EXPECT_EQ(nqsGetDefaultConfigName(cd, name), 0);
  EXPECT_STREQ(name, "Office");  // the name kept from the last success
  EXPECT_STREQ(nqsGetLastError(), "busy elsewhere");
  ASSERT_EQ(nqsSetDefaultConfigName(cd, "Lab"), 1);
  EXPECT_EQ(nqsGetDefaultConfigName(cd, name), 0);
  EXPECT_STREQ(name, "Lab");  // the set stored the server's answer
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[3], "nqsSetDefaultConfigName~~Lab");
}

// The disk calls return 0 on success and -1 on failure, and so do the port updates. The free count
// 4000000000 checks that a value above the int range reaches the unsigned long intact. The reply
// "1~~100" to nqsHWDiskGetFree is one number short of the total and free pair.
TEST_F(SettingsTest, ResultConventionsOfTheDiskAndPortCalls) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~100~~4000000000")
      .ReadFrame()
      .SendFrame("1~~100")
      .ReadFrame()
      .SendFrame("1")
      .ReadFrame()
      .SendFrame("0~~no ports");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  unsigned long total = 0, free = 0;
  EXPECT_EQ(nqsHWDiskGetTotal(cd, "C:\\", &total, &free), 0);
  EXPECT_EQ(free, 4000000000ul);
  EXPECT_EQ(nqsHWDiskGetFree(cd, "C:\\", &total, &free), -1);  // a field short
  EXPECT_EQ(nqsServerUpdatePorts(cd), 0);
  EXPECT_EQ(nqsServerUpdateComPorts(cd), -1);
  EXPECT_STREQ(nqsGetLastError(), "no ports");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsHWDiskGetTotal~~C:\\");
  EXPECT_EQ(peer.frames()[3], "nqsServerUpdatePorts");
}

// The fourteen reply fields are twelve integers and two texts, in positions five and ten. Passing
// them straight back to the setter must reproduce the same fourteen values in the request, so
// frames()[2] matches the reply text.
TEST_F(SettingsTest, MessageLogSettingsRoundTheFourteenFields) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~1~~2~~3~~4~~five~~6~~7~~8~~9~~ten~~11~~12~~13~~14")
      .ReadFrame()
      .SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int v[12];
  char t5[1024], t10[1024];
  ASSERT_EQ(nqsGetMessageLogSettings(cd, &v[0], &v[1], &v[2], &v[3], t5, &v[4], &v[5], &v[6], &v[7],
                                     t10, &v[8], &v[9], &v[10], &v[11]),
            1);
  EXPECT_EQ(v[11], 14);
  ASSERT_EQ(nqsSetMessageLogSettings(cd, v[0], v[1], v[2], v[3], t5, v[4], v[5], v[6], v[7], t10,
                                     v[8], v[9], v[10], v[11]),
            1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[2],
            "nqsSetMessageLogSettings~~1~~2~~3~~4~~five~~6~~7~~8~~9~~ten~~11~~12~~13~~14");
}

}  // namespace
}  // namespace serverstub_test
