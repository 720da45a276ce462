// The client stub's library file: date conversions, the last-error text, name lists
// and blocks, the install folder, start and stop, and the unavailable operations.
#include "clientstub/nqclient.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clientstub/tests/client_fixture.h"
#include "common/message_numbers.h"
#include "platform/errors.h"

namespace clientstub_test {
namespace {

class FrameTest : public ClientTest {};

TEST_F(FrameTest, TextToDosDateTime) {
  struct Case {
    const char* text;
    unsigned long value;
    std::string error;  // "" when no message is set
  };
  const Case kCases[] = {
      {"24122006 1530", 0x35987BC0ul, ""},
      {"24122006 153000", 0x35987BC0ul, ""},
      {"24122006 153059", 0x35987BC0ul + 29, ""},
      {"", 0, ""},
      {"241220061530", 0, Numbered(common::kMsgDateTimeTooShort, "241220061530")},
  };
  for (const Case& c : kCases) {
    nqcSetLastError("", nullptr);
    EXPECT_EQ(nqcConvertToDosDateTime(c.text), c.value) << c.text;
    EXPECT_EQ(nqcGetLastError(), c.error) << c.text;
  }
}

TEST_F(FrameTest, DosDateTimeToTextAndBack) {
  char out[16] = {};
  EXPECT_EQ(nqcConvertFromDosDateTime(0x35987BC0ul, out), 15);
  EXPECT_STREQ(out, "24122006 153000");
  EXPECT_EQ(nqcConvertToDosDateTime(out), 0x35987BC0ul);
  // Every field at the top of its bit width still fits the 16 bytes.
  EXPECT_EQ(nqcConvertFromDosDateTime(0xFFFFFFFFul, out), 15);
  EXPECT_STREQ(out, "31152107 316362");
}

TEST_F(FrameTest, HexToLocalDateAndTime) {
  char out[1024];
  for (const char* hex : {"3A8C6B5A", "3a8c6b5a"}) {
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(nqcConvertHexToDate(hex, out), 0);
    EXPECT_STREQ(out, "4/12/2009  1:26:52 PM") << hex;
  }
  setenv("LANG", "de_DE.UTF-8", 1);
  nqcConvertHexToDate("3A8C6B5A", out);
  EXPECT_STREQ(out, "12.04.2009  13:26:52");
  // Other characters count toward the eight: 0x03A8C6B5 is month 13, hour 24, which
  // the system would format neither as a date nor as a time.
  nqcConvertHexToDate("3A8C-6B5A", out);
  EXPECT_STREQ(out, "");
  // A value that is no date (month 0, day 0) gives the time alone.
  nqcConvertHexToDate("", out);
  EXPECT_STREQ(out, "  00:00:00");
}

TEST_F(FrameTest, LastErrorComposition) {
  nqcSetLastError("abc", "x");
  EXPECT_STREQ(nqcGetLastError(), "abc: x");
  nqcSetLastError("abc", nullptr);
  EXPECT_STREQ(nqcGetLastError(), "abc");

  errno = EACCES;  // a failed system call: access denied, code 5
  nqcSetLastError(nullptr, "x");
  EXPECT_EQ(std::string(nqcGetLastError()), platform::SystemErrorText(5) + ": x");

  // 259 characters at most, always terminated.
  std::string longText(400, 'a');
  nqcSetLastError(longText.c_str(), "detail");
  EXPECT_EQ(std::string(nqcGetLastError()), std::string(259, 'a'));

  nqcStartClient(0);
  EXPECT_STREQ(nqcGetLastError(), "");
}

TEST_F(FrameTest, NameListsFreeStringsThenTheArray) {
  char** list = static_cast<char**>(std::calloc(3, sizeof(char*)));
  for (int i = 0; i < 3; ++i) list[i] = strdup("name");
  nqcFreeNameList(2, list);
  EXPECT_EQ(list[0], nullptr);
  EXPECT_EQ(list[1], nullptr);
  EXPECT_NE(list[2], nullptr);
  nqcFreeNameList(0, list);  // nothing
  std::free(list[2]);
  nqcFreeNameList(-1, list);     // only the array (ASan would see a leak otherwise)
  nqcFreeNameList(-1, nullptr);  // nothing
  nqcFree(nullptr);
}

TEST_F(FrameTest, InstallFolderAndLocalDatabase) {
  const char* build = std::getenv("QORV_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string folder = std::string(build) + "/lib/";
  char out[512];
  EXPECT_EQ(nqcGetInstallDir(out, sizeof out), out);
  EXPECT_EQ(std::string(out), folder);

  // Cut to `size` bytes and left unterminated when the folder does not fit.
  char small[8];
  std::memset(small, '#', sizeof small);
  nqcGetInstallDir(small, 4);
  EXPECT_EQ(std::string(small, 4), folder.substr(0, 4));
  EXPECT_EQ(small[4], '#');

  char db[260];
  EXPECT_EQ(nqcGetNameOfUserDB(db), 0);
  EXPECT_EQ(std::string(db), folder + "data/local.cdb");  // one kind of separator
}

TEST_F(FrameTest, UnavailableOperationsNameThemselves) {
  struct Case {
    int (*function)(...);
    const char* name;
  };
  const Case kCases[] = {
      {nqcBackup, "nqcBackup"},
      {nqcRestore, "nqcRestore"},
      {nqcSetRestoreCallBacks, "nqcSetRestoreCallBacks"},
      {nqcDeleteCaptureNotes, "nqcDeleteCaptureNotes"},
      {nqcTestFileConnection, "nqcTestFileConnection"},
      {nqcTestModemConnection, "nqcTestModemConnection"},
      {nqcTestTCPIPConnection, "nqcTestTCPIPConnection"},
      {nqcSetAutoTCP, "nqcSetAutoTCP"},
      {nqcCheckServer, "nqcCheckServer"},
      {nqcCreateUser, "nqcCreateUser"},
      {nqcGetUserInfo, "nqcGetUserInfo"},
      {nqcSetUserInfo, "nqcSetUserInfo"},
      {nqcSetupRestoreUser, "nqcSetupRestoreUser"},
      {nqcMoveUserData, "nqcMoveUserData"},
  };
  ASSERT_FALSE(Numbered(common::kMsgNotAvailable).empty());
  for (const Case& c : kCases) {
    EXPECT_EQ(c.function(nullptr, 1, "x"), 0) << c.name;
    EXPECT_EQ(nqcGetLastError(), Numbered(common::kMsgNotAvailable, c.name));
  }
  nqcSetLastError("", nullptr);
  EXPECT_EQ(nqcUserExists(), 0);
  EXPECT_EQ(nqcGetUserFromServer(), 0);
  EXPECT_EQ(nqcRunScheduler(), 1);
  EXPECT_EQ(nqcImportConfig(), 1);
  EXPECT_EQ(nqcExportConfig(), 0);
  EXPECT_EQ(nqcConnectToServer("host", 1900), 1);
  nqcDisconnect(nullptr);
  nqcDeleteLocalDB();
  nqcGetResponseInfo();
  nqcGetDataDir();
  EXPECT_STREQ(nqcGetLastError(), "");
}

TEST_F(FrameTest, StopKeepsTheCacheWhileConnectionsAreOpen) {
  ScriptedPeer peer;
  AnswerVersion(peer, "6.0").ReadFrame().SendFrame("1~~1~~My Documents~~0");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "my documents"), 1);
  EXPECT_EQ(nqcStopClient(), 1);
  // The cache survived: no second request.
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "MY DOCUMENTS"), 1);
  Disconnect(cd);
  EXPECT_EQ(nqcStopClient(), 0);
  EXPECT_EQ(peer.frames().size(), 2u);

  // Emptied: the next use asks the server again.
  ScriptedPeer second;
  AnswerVersion(second, "6.0").ReadFrame().SendFrame("1~~1~~Desktop~~0");
  ConnectDescr* other = Connect(second);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(nqcCheckIncSpecialFolder(other, "my documents"), 0);
  EXPECT_EQ(nqcCheckIncSpecialFolder(other, "desktop"), 1);
  ASSERT_TRUE(second.WaitDone());
  EXPECT_EQ(second.frames()[1], "nqcInitSpecialFolderNames");
}

TEST_F(FrameTest, LostConnectionReachesTheCaller) {
  ScriptedPeer peer;
  AnswerVersion(peer, "6.0").ReadFrame().Close();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_THROW(nqcReadConfigInfo(cd, "Default"), NqrConnectionLost);
}

}  // namespace
}  // namespace clientstub_test
