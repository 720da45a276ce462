// Protocol settings files: fetched, read with the profile functions, written and sent.
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"
#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using ProtocolsTest = StubTest;

// The folder settings come from folder.ini, fetched from the server with "yes" read as enabled.
// The caller offers 2 slots, so only two of the five paths are copied.
TEST_F(ProtocolsTest, FolderCountIsTheNumberOfStringsHandedOver) {
  const std::string ini =
      "[Server]\nEnabled=yes\nNumPaths=5\nPath0=C:\\a\nPath1=C:\\b\nPath2=C:\\c\n"
      "Path3=C:\\d\nPath4=C:\\e\n";
  ScriptedPeer peer;
  AnswerVersion(peer);
  ServeFile(peer, ini);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int enabled = -1, timeOut = -1, count = -1;
  char* paths[2] = {nullptr, nullptr};
  nqsGetServerFolderProtocol(cd, &enabled, &timeOut, 2, &count, paths);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqrSendFileToClient~~folder.ini~~-");
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(timeOut, 5);  // missing TimeOut reads 5
  ASSERT_EQ(count, 2);    // not NumPaths: freeing `count` strings stays inside the list
  EXPECT_STREQ(paths[0], "C:\\a");
  EXPECT_STREQ(paths[1], "C:\\b");
  nqsFreeNameList(count, paths);
}

// When the file cannot be fetched, the outputs get defaults (off, timeout 5, no paths). The
// earlier last-error text is kept rather than replaced by the server's refusal.
TEST_F(ProtocolsTest, FolderDefaultsWhenTheFileCannotBeFetched) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~no file");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  nqsSetLastError("before", nullptr);
  int enabled = -1, timeOut = -1, count = -1;
  char* paths[1];
  nqsGetServerFolderProtocol(cd, &enabled, &timeOut, 1, &count, paths);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(timeOut, 5);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(nqsGetLastError(), "before");
}

// Ports run from 1 to ComPortTotal, and a port whose speed reads nomodem is skipped, so three
// ports give a count of 2. Missing keys read as zero, and both 3000 and a missing packet size come
// out as 4096. A missing TimeOut reads 0 here, not 5 as in the folder file.
TEST_F(ProtocolsTest, ModemPortsSkipMissingModemsAndFixPacketSizes) {
  const std::string ini =
      "[Server]\nEnabled=1\nComPortTotal=3\nCOM1Speed=nomodem\nCOM2Speed=57600\n"
      "COM2Enabled=Yes\nCOM2PacketSize=3000\n";
  ScriptedPeer peer;
  AnswerVersion(peer);
  ServeFile(peer, ini);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int enabled = -1, timeOut = -1, count = -1;
  ModemPortSetting ports[4];
  nqsGetServerModemProtocol(cd, &enabled, &timeOut, 4, &count, ports);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(timeOut, 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(ports[0].name, "COM2");
  EXPECT_EQ(ports[0].speed, 57600);
  EXPECT_EQ(ports[0].enabled, 1);
  EXPECT_EQ(ports[0].packetSize, 4096);
  EXPECT_STREQ(ports[1].name, "COM3");
  EXPECT_EQ(ports[1].speed, 0);
  EXPECT_EQ(ports[1].enabled, 0);
  EXPECT_EQ(ports[1].packetSize, 4096);
}

// Unlike a fetched file with no TimeOut (which reads 0), a file that cannot be fetched gives a
// timeout of 30.
TEST_F(ProtocolsTest, ModemDefaultsWhenTheFileCannotBeFetched) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~no file");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int enabled = -1, timeOut = -1, count = -1;
  ModemPortSetting ports[1];
  nqsGetServerModemProtocol(cd, &enabled, &timeOut, 1, &count, ports);
  EXPECT_EQ(timeOut, 30);
  EXPECT_EQ(count, 0);
}

// Address sections are read from [IP1] upward, and the walk stops at the first missing number, so
// [IP3] is never reached behind the absent [IP2]. "Y" counts as enabled for an address, while
// "true" does not for the server.
TEST_F(ProtocolsTest, TcpIpAddressesStopAtTheFirstMissingSection) {
  const std::string ini =
      "[Server]\nEnabled=true\n[IP1]\nAddress=10.0.0.1\nStartingPort=1900\nEndingPort=1910\n"
      "Enabled=Y\nPacketSize=8192\n[IP3]\nAddress=10.0.0.3\n";
  ScriptedPeer peer;
  AnswerVersion(peer);
  ServeFile(peer, ini);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int enabled = -1, count = -1;
  TcpIpAddressSetting addresses[4];
  nqsGetServerTCPIPProtocol(cd, &enabled, 4, &count, addresses);
  EXPECT_EQ(enabled, 0);  // "true" is not a yes
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(addresses[0].address, "10.0.0.1");
  EXPECT_EQ(addresses[0].startingPort, 1900);
  EXPECT_EQ(addresses[0].endingPort, 1910);
  EXPECT_EQ(addresses[0].enabled, 1);
  EXPECT_EQ(addresses[0].packetSize, 8192);
}

// Setting the folder protocol writes Enabled as "Yes", TimeOut, NumPaths and the new paths into
// the local copy of folder.ini. Path2 to Path4 from the fetched copy stay in place. The stub then
// uploads the file and sends nqsUpdateWatchPath.
TEST_F(ProtocolsTest, SettingFolderPathsKeepsTheRestOfTheFetchedCopy) {
  const std::string ini =
      "[Server]\nEnabled=No\nTimeOut=9\nNumPaths=5\nPath0=C:\\a\nPath1=C:\\b\nPath2=C:\\c\n"
      "Path3=C:\\d\nPath4=C:\\e\n";
  ScriptedPeer peer;
  AnswerVersion(peer);
  ServeFile(peer, ini);
  // The server refuses the file; the stub still asks it to take over the paths.
  peer.ReadFrame().SendFrame("0~~disk full").ReadFrame().SendFrame("1");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int enabled, timeOut, count;
  char* paths[5];
  nqsGetServerFolderProtocol(cd, &enabled, &timeOut, 5, &count, paths);
  ASSERT_EQ(count, 5);
  nqsFreeNameList(count, paths);
  char* next[] = {const_cast<char*>("D:\\x"), const_cast<char*>("D:\\y")};
  nqsSetServerFolderProtocol(cd, 1, 3, 2, next);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[3].rfind("nqrReceiveFileFromServer~~8~~folder.ini~~", 0), 0u);
  EXPECT_EQ(peer.frames()[4], "nqsUpdateWatchPath");
  const std::string local = (temp() / "folder.ini").string();
  EXPECT_EQ(platform::GetProfileString(local, "Server", "Enabled", ""), "Yes");
  EXPECT_EQ(platform::GetProfileString(local, "Server", "TimeOut", ""), "3");
  EXPECT_EQ(platform::GetProfileString(local, "Server", "NumPaths", ""), "2");
  EXPECT_EQ(platform::GetProfileString(local, "Server", "Path1", ""), "D:\\y");
  EXPECT_EQ(platform::GetProfileString(local, "Server", "Path4", ""), "C:\\e");
}

}  // namespace
}  // namespace serverstub_test
