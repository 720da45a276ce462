// Request texts and reply readings that depend on the server's version ("1.1" exactly,
// a version beginning "11.0", anything newer), and the defaults older servers or a
// refused call leave to the stub.
#include "clientstub/nqclient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "clientstub/tests/client_fixture.h"

namespace clientstub_test {
namespace {

// Each exchange uses its own peer and connection, because a request follows the version answered
// in that connect's version exchange.
class VersionTest : public ClientTest {
 protected:
  // Connects to a peer answering `version`, makes `call`, answers it with `reply` and
  // returns the request text the peer received.
  std::string Exchange(const std::string& version, const std::function<void(ConnectDescr*)>& call,
                       const std::string& reply = "1") {
    ScriptedPeer peer;
    AnswerVersion(peer, version).ReadFrame().SendFrame(reply);
    ConnectDescr* cd = Connect(peer);
    // It returns marker texts instead of asserting, because gtest's ASSERT macros need a void
    // function; a failure then shows in the caller's EXPECT_EQ.
    if (cd == nullptr) return "<no connection>";
    call(cd);
    // WaitDone must come first, because the script has to have read the request before frames()[1]
    // can be looked at.
    if (!peer.WaitDone()) return "<script: " + peer.error() + ">";
    Disconnect(cd);
    // frames()[0] is the version request, and [1] is the call's own request.
    return peer.frames()[1];
  }
};

// Joined(3, 5) gives "~~3~~4~~5", with a separator before each number; when from is greater than
// to, it gives "".
std::string Joined(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "~~" + std::to_string(i);
  return text;
}

TEST_F(VersionTest, RequestTextsFollowTheServerVersion) {
  struct Case {
    const char* version;
    std::function<void(ConnectDescr*)> call;
    std::string request;
  };
  auto filesPath = [](ConnectDescr* cd) {
    nqcAddSaveSetNextFilesPathList(cd, "C:\\Data", 1, 0, 5);
  };
  auto backupOptions = [](ConnectDescr* cd) {
    // 2000000000 is the one long argument, and it is still below the signed 32-bit maximum.
    nqcSetBackupOptions(cd, 1, 2000000000L, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
  };
  auto schedules = [](ConnectDescr* cd) {
    nqcSetSchedules(cd, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37);
  };
  auto misc = [](ConnectDescr* cd) { nqcSetSaveSetMiscInfo(cd, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); };
  auto extension = [](ConnectDescr* cd) { nqcAddSaveSetNextExtensionPathList(cd, "D:\\", 4, 2); };
  auto file = [](ConnectDescr* cd) { nqcSetSaveSetNextFilesPathFile(cd, "a.doc", 1, 2, 3); };
  auto backedUp = [](ConnectDescr* cd) { nqcGetBackedUpFiles(cd, "u", "set", "dir", "*.txt", 1); };
  // Only "1.1" exactly counts as oldest, so "1.10" gets the full text. For backup options, a
  // version beginning "11.0" is treated like "1.1", while "11.1" sends all thirteen. Misc info to
  // an "11.0" server skips the ninth value but sends the tenth.
  const Case kCases[] = {
      {"1.1", filesPath, "nqcAddSaveSetNextFilesPathList~~C:\\Data~~1~~0"},
      {"6.0", filesPath, "nqcAddSaveSetNextFilesPathList~~C:\\Data~~1~~0~~5"},
      {"1.10", filesPath, "nqcAddSaveSetNextFilesPathList~~C:\\Data~~1~~0~~5"},
      {"11.0.2", backupOptions, "nqcSetBackupOptions~~1~~2000000000~~3~~4~~5~~6~~7"},
      {"1.1", backupOptions, "nqcSetBackupOptions~~1~~2000000000~~3~~4~~5~~6~~7"},
      {"11.1", backupOptions, "nqcSetBackupOptions~~1~~2000000000" + Joined(3, 13)},
      {"1.1", schedules, "nqcSetSchedules" + Joined(1, 33)},
      {"11.0.2", schedules, "nqcSetSchedules" + Joined(1, 37)},
      {"1.1", misc, "nqcSetSaveSetMiscInfo" + Joined(1, 8)},
      {"11.0", misc, "nqcSetSaveSetMiscInfo" + Joined(1, 8) + "~~10"},
      {"12.0", misc, "nqcSetSaveSetMiscInfo" + Joined(1, 10)},
      {"1.1", extension, "nqcAddSaveSetNextExtensionPathList~~D:\\~~4"},
      {"11.0", extension, "nqcAddSaveSetNextExtensionPathList~~D:\\~~4~~2"},
      {"1.1", file, "nqcSetSaveSetNextFilesPathFile~~a.doc~~1~~2"},
      {"6.0", file, "nqcSetSaveSetNextFilesPathFile~~a.doc~~1~~2~~3"},
      {"1.1", backedUp, "nqcGetBackedUpFiles~~u~~set~~dir"},
      {"6.0", backedUp, "nqcGetBackedUpFiles~~u~~set~~dir~~*.txt~~1"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Exchange(c.version, c.call), c.request) << "server " << c.version;
  }
}

TEST_F(VersionTest, SchedulesFromTheOldestServerGetTheLaterDefaults) {
  int c[37];
  for (int& v : c) v = -1;
  auto get = [&](ConnectDescr* cd) {
    nqcGetSchedules(cd, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9],
                    &c[10], &c[11], &c[12], &c[13], &c[14], &c[15], &c[16], &c[17], &c[18], &c[19],
                    &c[20], &c[21], &c[22], &c[23], &c[24], &c[25], &c[26], &c[27], &c[28], &c[29],
                    &c[30], &c[31], &c[32], &c[33], &c[34], &c[35], &c[36]);
  };
  // The oldest server answers 33 values, and the request itself carries no arguments.
  EXPECT_EQ(Exchange("1.1", get, "1" + Joined(101, 133)), "nqcGetSchedules");
  for (int i = 0; i < 33; ++i) EXPECT_EQ(c[i], 101 + i);
  // The stub fills the last four values with 0, 1, 1 and 10.
  EXPECT_EQ(c[33], 0);
  EXPECT_EQ(c[34], 1);
  EXPECT_EQ(c[35], 1);
  EXPECT_EQ(c[36], 10);

  // A newer server answers all 37.
  Exchange("6.0", get, "1" + Joined(201, 237));
  for (int i = 0; i < 37; ++i) EXPECT_EQ(c[i], 201 + i);
}

TEST_F(VersionTest, BackupOptionsEightToThirteenAreZeroFromOlderServers) {
  int b[13];
  // The second option is a long, so b[1] is never passed and b2 takes its place.
  long b2 = 0;
  auto get = [&](ConnectDescr* cd) {
    nqcGetBackupOptions(cd, &b[0], &b2, &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9],
                        &b[10], &b[11], &b[12]);
  };
  for (const char* version : {"11.0.2", "1.1"}) {
    for (int& v : b) v = -1;
    // Both older generations answer seven values.
    Exchange(version, get, "1~~1~~2000000000~~3~~4~~5~~6~~7");
    EXPECT_EQ(b[0], 1) << version;
    EXPECT_EQ(b2, 2000000000L);
    EXPECT_EQ(b[6], 7);
    // The stub sets options eight to thirteen to 0, because the reply has none.
    for (int i = 7; i < 13; ++i) EXPECT_EQ(b[i], 0) << version << " b" << i + 1;
  }
  // Also when the call was refused.
  for (int& v : b) v = -1;
  // A refusal still zeroes options eight to thirteen but leaves the first seven as they were, and
  // its text becomes the last error.
  Exchange("11.0.2", get, "0~~refused");
  for (int i = 7; i < 13; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(b[0], -1);
  EXPECT_STREQ(nqcGetLastError(), "refused");

  // A server past 11.0 answers all thirteen.
  Exchange("11.1", get, "1~~1~~2~~3~~4~~5~~6~~7~~8~~9~~10~~11~~12~~13");
  EXPECT_EQ(b[12], 13);
}

TEST_F(VersionTest, MiscInfoFromEachServerGeneration) {
  struct Case {
    const char* version;
    std::string reply;
    int expected[10];
  };
  // A 6.0 server answers ten values. An 11.0 server skips the ninth, which the stub sets to 0. The
  // oldest answers eight: m9 keeps its value and m10 becomes 0.
  const Case kCases[] = {
      {"6.0", "1" + Joined(1, 10), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"11.0", "1" + Joined(1, 8) + "~~10", {1, 2, 3, 4, 5, 6, 7, 8, 0, 10}},
      {"1.1", "1" + Joined(1, 8), {1, 2, 3, 4, 5, 6, 7, 8, -1, 0}},  // m9 untouched
  };
  for (const Case& c : kCases) {
    int m[10];
    for (int& v : m) v = -1;
    int result = 0;
    Exchange(
        c.version,
        [&](ConnectDescr* cd) {
          result = nqcGetSaveSetMiscInfo(cd, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7],
                                         &m[8], &m[9]);
        },
        c.reply);
    EXPECT_EQ(result, 1) << c.version;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m[i], c.expected[i]) << c.version << " m" << i + 1;
  }
}

TEST_F(VersionTest, FilesPathFileReadsItsValueOnlyFromNewerServers) {
  char t1[1024], t2[1024], t3[1024];
  // The value starts at 99 so the checks can see whether it was written.
  unsigned long value = 99;
  auto get = [&](ConnectDescr* cd) {
    EXPECT_EQ(nqcGetSaveSetNextFilesPathFile(cd, t1, t2, t3, &value), 1);
  };
  // The oldest server answers three texts and no value, so value keeps 99.
  Exchange("1.1", get, "1~~a~~b~~c");
  EXPECT_STREQ(t3, "c");
  EXPECT_EQ(value, 99ul);
  // 4000000000 is above the signed 32-bit maximum, so the value is read as unsigned.
  Exchange("6.0", get, "1~~a~~b~~c~~4000000000");
  EXPECT_EQ(value, 4000000000ul);
}

TEST_F(VersionTest, ThrottlingAlwaysSucceedsWithDefaultsOnRefusal) {
  int t[9];
  int result = 0;
  auto get = [&](ConnectDescr* cd) {
    result = nqcGetNetworkThrottlingProperties(cd, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6],
                                               &t[7], &t[8]);
  };
  // A refusal still returns 1 and fills all nine values with defaults, while its text stays as the
  // last error.
  Exchange("6.0", get, "0~~No configuration");
  EXPECT_EQ(result, 1);
  const int defaults[] = {0, 100, 0, 24, 0, 10, 0, 16, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], defaults[i]) << i;
  EXPECT_STREQ(nqcGetLastError(), "No configuration");

  // A reply one value short is a failure too.
  Exchange("6.0", get, "1" + Joined(1, 8));
  // Eight values where nine are needed fall back to the same defaults, again with result 1.
  EXPECT_EQ(result, 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], defaults[i]) << i;

  EXPECT_EQ(Exchange(
                "6.0",
                [&](ConnectDescr* cd) {
                  result = nqcSetNetworkThrottlingProperties(cd, 1, 2, 3, 4, 5, 6, 7, 8, 9);
                },
                "0~~refused"),
            "nqcSetNetworkThrottlingProperties" + Joined(1, 9));
  // The set also returns 1 even though it was refused, and its request carries all nine values.
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(nqcGetLastError(), "refused");
}

TEST_F(VersionTest, ProtocolsPassTwentyFourFieldsBothWays) {
  // The 24 fields are eight texts and sixteen integers, in the order the set sends them and the
  // get reads them.
  const std::string fields =
      "~~srv~~alt~~3~~C:\\x~~\\\\share~~6~~7~~modem~~9~~10~~a~~b~~13~~14~~c~~16~~17~~18~~19~~20~~"
      "21~~22~~23~~24";
  // The backslashes of both paths pass unchanged into the request.
  EXPECT_EQ(Exchange("6.0",
                     [](ConnectDescr* cd) {
                       nqcSetClientProtocols(cd, "srv", "alt", 3, "C:\\x", "\\\\share", 6, 7,
                                             "modem", 9, 10, "a", "b", 13, 14, "c", 16, 17, 18, 19,
                                             20, 21, 22, 23, 24);
                     }),
            "nqcSetClientProtocols" + fields);
  char s[6][1024];
  int i[18];
  Exchange(
      "6.0",
      [&](ConnectDescr* cd) {
        // s[5] receives three texts; the last one written, field 15 "c", is what remains, so the
        // fields are stored in order.
        nqcGetClientProtocols(cd, s[0], s[1], &i[0], s[2], s[3], &i[1], &i[2], s[4], &i[3], &i[4],
                              s[5], s[5], &i[5], &i[6], s[5], &i[7], &i[8], &i[9], &i[10], &i[11],
                              &i[12], &i[13], &i[14], &i[15]);
      },
      "1" + fields);
  EXPECT_STREQ(s[3], "\\\\share");
  EXPECT_STREQ(s[5], "c");
  // i[15] receives the 24th field.
  EXPECT_EQ(i[15], 24);
}

}  // namespace
}  // namespace clientstub_test
