// libnqServerStub.so against QorvServer processes: each family end to end, through
// the stub's exports only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace serverstub_e2e {
namespace {

namespace fs = std::filesystem;
using qorv_test::ServerProcess;

// Each test gets a fresh temporary folder and a server whose data is in its "data1" subfolder. It
// also gets the stub started and cd_ logged in there as admin.
class StubE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.emplace("nqserver_e2e");
    ASSERT_TRUE(prefix_->ok());
    folder_ = prefix_->path();
    // The environment is set before the stub starts. Several checks below match English error
    // texts such as "already exists" and "no more fields".
    setenv("LANG", "en_US.UTF-8", 1);
    ASSERT_EQ(nqsStartNQServer(0, nullptr), 1);
    std::string error;
    ASSERT_TRUE(server_.Start((folder_ / "data1").string(), {}, error)) << error;
    cd_ = Logon(server_.port());
    ASSERT_NE(cd_, nullptr);
  }

  // Every descriptor Logon opened is disconnected before the stub stops, including those whose
  // login failed. Servers started inside a test body have already stopped by then.
  void TearDown() override {
    for (ConnectDescr* cd : opened_) nqrDisconnect(cd);
    nqsStopNQServer();
    prefix_.reset();
  }

  // The transport hands out the descriptor it already has for a host text, whatever the
  // port, so a second server is reached under another name ("localhost").
  ConnectDescr* Logon(int port, const char* host = "127.0.0.1", const char* login = "admin",
                      const char* password = "secret") {
    ConnectDescr* cd = nqrConnect(host, port);
    if (cd == nullptr) return nullptr;
    // The descriptor is recorded before the login, so TearDown disconnects it even when this
    // returns nullptr.
    opened_.push_back(cd);
    if (nqrLogin(cd, login, password) == 0) {
      ADD_FAILURE() << "login: " << nqrGetLastErrorC(cd);
      return nullptr;
    }
    return cd;
  }

  // Adds a user with the command-line program's values.
  int AddUser(ConnectDescr* cd, const char* name, const char* organization) {
    // The user id is asked of the server, and the configuration is the server's default name. The
    // result is nqsAddNewUser's own, which the tests expect to be 1.
    unsigned long id = nqsGetNewUserID(cd);
    EXPECT_NE(id, 0u) << nqsGetLastError();
    char configuration[1024];
    nqsGetDefaultConfigName(cd, configuration);
    return nqsAddNewUser(cd, name, "pw", configuration, "", id, 1, 0, 0, 0, organization, 0x400);
  }

  // The text buffers are 1024 bytes each, as nqsGetUserInfo fills them. The integers start at -1,
  // so a field the server did not send can be told from one it did.
  struct UserInfo {
    char password[1024], configuration[1024], dataPath[1024], organization[1024];
    char text13[1024], text14[1024];
    unsigned long u4 = 0, u10 = 0, u11 = 0, u12 = 0, u15 = 0, u16 = 0;
    int active = -1, i6 = -1, i7 = -1, codepage = -1;
  };

  int GetUser(ConnectDescr* cd, const char* name, UserInfo& u) {
    // The arguments follow nqsGetUserInfo's parameter order. A missing user makes it return 0 and
    // leaves a last error.
    return nqsGetUserInfo(cd, name, u.password, u.configuration, u.dataPath, &u.u4, &u.active,
                          &u.i6, &u.i7, u.organization, &u.codepage, &u.u10, &u.u11, &u.u12,
                          u.text13, u.text14, &u.u15, &u.u16);
  }

  // Kept in an optional so the folder is created in SetUp and released in TearDown, after the
  // descriptors are closed.
  std::optional<qorv::testing::TempPrefix> prefix_;
  fs::path folder_;
  ServerProcess server_;
  ConnectDescr* cd_ = nullptr;
  std::vector<ConnectDescr*> opened_;
};

TEST_F(StubE2eTest, UserAddedReadRenamedMovedDeleted) {
  ASSERT_EQ(nqsAddNewOrganization(cd_, "Sales", "My Organization"), 1) << nqsGetLastError();
  ASSERT_EQ(AddUser(cd_, "alice", "My Organization"), 1) << nqsGetLastError();

  UserInfo u;
  ASSERT_EQ(GetUser(cd_, "alice", u), 1) << nqsGetLastError();
  EXPECT_STREQ(u.password, "pw");
  EXPECT_STREQ(u.configuration, "Default");
  EXPECT_STREQ(u.organization, "My Organization");
  EXPECT_EQ(u.active, 1);

  // The data path and the other values read just before are passed back, so only the password
  // changes.
  ASSERT_EQ(nqsSetUserInfo(cd_, "alice", "newpw", "Default", u.dataPath, "", u.u4, 1, 0, 0), 1)
      << nqsGetLastError();
  ASSERT_EQ(GetUser(cd_, "alice", u), 1) << nqsGetLastError();
  EXPECT_STREQ(u.password, "newpw");

  ASSERT_EQ(nqsRenameUser(cd_, "alice", "alicia"), 1) << nqsGetLastError();
  ASSERT_EQ(nqsMoveNode(cd_, "alicia", "Sales"), 1) << nqsGetLastError();
  ASSERT_EQ(GetUser(cd_, "alicia", u), 1) << nqsGetLastError();
  EXPECT_STREQ(u.organization, "Sales");
  // After the rename the old name no longer resolves.
  EXPECT_EQ(GetUser(cd_, "alice", u), 0);

  ASSERT_EQ(nqsSetActive(cd_, "alicia", 0), 1) << nqsGetLastError();
  ASSERT_EQ(GetUser(cd_, "alicia", u), 1);
  EXPECT_EQ(u.active, 0);

  ASSERT_EQ(nqsDeleteUser(cd_, "alicia"), 1) << nqsGetLastError();
  EXPECT_EQ(GetUser(cd_, "alicia", u), 0);
  EXPECT_STRNE(nqsGetLastError(), "");
  // A second delete of the same user fails.
  EXPECT_EQ(nqsDeleteUser(cd_, "alicia"), 0);

  char root[1024];
  nqsGetRootOrganization(cd_, root);
  EXPECT_STREQ(root, "My Organization");
  // Sales can be removed only at the end, after the user moved into it is deleted.
  ASSERT_EQ(nqsDeleteOrganization(cd_, "Sales"), 1) << nqsGetLastError();
}

TEST_F(StubE2eTest, TreeListWalksTheOrganizations) {
  ASSERT_EQ(nqsAddNewOrganization(cd_, "Sales", "My Organization"), 1) << nqsGetLastError();
  ASSERT_EQ(AddUser(cd_, "bob", "Sales"), 1) << nqsGetLastError();
  unsigned long node = 0;
  // The first item comes from nqsGetTreeList, and each further one from nqsGetTreeListNext until
  // it returns nullptr. The cap of 100 stops a list that never ends.
  const char* first = nqsGetTreeList(cd_, &node);
  ASSERT_NE(first, nullptr) << nqrGetLastErrorC(cd_);
  std::vector<std::string> names{first};
  int kind = 0;
  for (int i = 0; i < 100; ++i) {
    const char* item = nqsGetTreeListNext(cd_, &kind);
    if (item == nullptr) break;
    names.push_back(item);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Sales"), names.end());
}

TEST_F(StubE2eTest, ProtocolSettingsReadChangedAndReadAgain) {
  int enabled = -1, timeOut = -1, count = -1;
  char* paths[8] = {};
  // The first read only checks that the call gives a count. The names it returned are freed
  // straight away.
  nqsGetServerFolderProtocol(cd_, &enabled, &timeOut, 8, &count, paths);
  ASSERT_GE(count, 0);
  nqsFreeNameList(count, paths);

  // Watched folders are named relative to the server's data folder.
  char* next[] = {const_cast<char*>("Watch\\One"), const_cast<char*>("Watch\\Two")};
  // The last error is cleared first, so an empty text afterwards means the set call reported
  // nothing.
  nqsSetLastError("", nullptr);
  nqsSetServerFolderProtocol(cd_, 1, 7, 2, next);
  EXPECT_STREQ(nqsGetLastError(), "");
  nqsGetServerFolderProtocol(cd_, &enabled, &timeOut, 8, &count, paths);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(timeOut, 7);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(paths[0], "Watch\\One");
  EXPECT_STREQ(paths[1], "Watch\\Two");
  nqsFreeNameList(count, paths);

  TcpIpAddressSetting addresses[4] = {};
  nqsGetServerTCPIPProtocol(cd_, &enabled, 4, &count, addresses);
  // The fields are, in order: enabled, address, starting port, ending port, packet size. The
  // checks below read them back by those names.
  TcpIpAddressSetting wanted{1, "127.0.0.1", 2900, 2910, 8192};
  ASSERT_EQ(nqsSetServerTCPIPProtocol(cd_, 1, 1, &wanted), 1) << nqrGetLastErrorC(cd_);
  EXPECT_EQ(nqsServerUpdatePorts(cd_), 0) << nqsGetLastError();
  nqsGetServerTCPIPProtocol(cd_, &enabled, 4, &count, addresses);
  EXPECT_EQ(enabled, 1);
  ASSERT_GE(count, 1);
  EXPECT_STREQ(addresses[0].address, "127.0.0.1");
  EXPECT_EQ(addresses[0].startingPort, 2900);
  EXPECT_EQ(addresses[0].endingPort, 2910);
  EXPECT_EQ(addresses[0].packetSize, 8192);

  ModemPortSetting ports[8] = {};
  nqsGetServerModemProtocol(cd_, &enabled, &timeOut, 8, &count, ports);
  ASSERT_GE(count, 0);
  ModemPortSetting port{"COM1", 1, 19200, 2048};
  ASSERT_EQ(nqsSetServerModemProtocol(cd_, 1, 45, 1, &port), 1) << nqrGetLastErrorC(cd_);
  EXPECT_EQ(nqsServerUpdateComPorts(cd_), 0) << nqsGetLastError();
}

// Fewer addresses than the server held: the ones left out are removed, not kept from
// the copy last fetched.
TEST_F(StubE2eTest, TcpIpAddressesRemovedStayRemoved) {
  int enabled = -1, count = -1;
  TcpIpAddressSetting addresses[4] = {};
  nqsGetServerTCPIPProtocol(cd_, &enabled, 4, &count, addresses);
  // With wanted 2, 1 and then 0, each set passes only the first `wanted` entries of `two`. The
  // count read back must shrink to match, down to an empty list.
  const TcpIpAddressSetting two[] = {{1, "127.0.0.1", 2900, 2910, 8192},
                                     {1, "10.0.0.2", 3000, 3010, 4096}};
  for (int wanted : {2, 1, 0}) {
    ASSERT_EQ(nqsSetServerTCPIPProtocol(cd_, 1, wanted, two), 1) << nqrGetLastErrorC(cd_);
    nqsGetServerTCPIPProtocol(cd_, &enabled, 4, &count, addresses);
    ASSERT_EQ(count, wanted);
    for (int i = 0; i < wanted; ++i) EXPECT_STREQ(addresses[i].address, two[i].address);
  }
}

TEST_F(StubE2eTest, MessageLogWalkedAcrossBatches) {
  // Each added organization is expected to leave a message-log entry. 210 of them give a log of
  // more than 200, long enough to span more than one batch.
  for (int i = 0; i < 210; ++i) {
    std::string name = "Org" + std::to_string(i);
    ASSERT_EQ(nqsAddNewOrganization(cd_, name.c_str(), "My Organization"), 1) << nqsGetLastError();
  }
  int total = nqsGetMessageLogCount(cd_);
  ASSERT_GT(total, 200);
  nqsSetStartPositionInMessageLog(cd_);
  int number;
  char t1[1024], t2[1024], t3[1024], t4[1024];
  int seen = 0;
  bool sawLastOrganization = false;
  // The bound total+10 stops a walk that repeats entries. It also lets the EXPECT_EQ below catch
  // extra entries.
  for (int i = 0; i < total + 10 && nqsGetNextMessage(cd_, &number, t1, t2, t3, t4) == 1; ++i) {
    ++seen;
    // Org209 is the last organization added, so finding it shows the walk reached the end of the
    // log.
    if (std::strstr(t3, "Org209") != nullptr || std::strstr(t4, "Org209") != nullptr) {
      sawLastOrganization = true;
    }
  }
  EXPECT_EQ(seen, total);
  EXPECT_STREQ(nqsGetLastError(), "");
  EXPECT_TRUE(sawLastOrganization);
}

TEST_F(StubE2eTest, ReportFetchedAndMerged) {
  ASSERT_EQ(AddUser(cd_, "alice", "My Organization"), 1) << nqsGetLastError();
  ASSERT_EQ(AddUser(cd_, "bob", "My Organization"), 1) << nqsGetLastError();
  char* users[] = {const_cast<char*>("My Organization"), nullptr};
  char first[260] = "", second[260] = "";
  // Both calls write the name of the report file they produced into their buffer. The two reports
  // run on the same data.
  ASSERT_EQ(
      nqsReport(cd_, "organization", "Users", users, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first), 1)
      << nqsGetLastError();
  ASSERT_EQ(
      nqsReport(cd_, "organization", "Users", users, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, second), 1)
      << nqsGetLastError();
  std::ifstream in(platform::LocalPath(first));
  std::string before((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(before.find("<recs>"), std::string::npos) << before;
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search restarts one past each match. "<rec>" does not match inside "<recs>", because 's'
    // differs from '>' there.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The stylesheet now points at "Reports" beside the library.
  const std::string library = std::string(std::getenv("QORV_BUILD_DIR")) + "/lib/Reports/";
  EXPECT_NE(before.find("href=\"" + library + "organization.xsl\""), std::string::npos) << before;
  size_t records = count(before, "<rec>");
  ASSERT_GT(records, 0u);
  // xmlcat merges the second report into the first file. That gives twice the records and still a
  // single closing "</recs>".
  ASSERT_EQ(xmlcat(first, second), 1);
  std::ifstream merged(platform::LocalPath(first));
  std::string after((std::istreambuf_iterator<char>(merged)), {});
  EXPECT_EQ(count(after, "<rec>"), 2 * records);
  EXPECT_EQ(count(after, "</recs>"), 1u);
  // Both reports name their server: the merge adds the server column.
  EXPECT_NE(after.find("<col NAME=\"QORVSERVER\" TYPE=\"string\"/>"), std::string::npos);
  EXPECT_EQ(after.find("<server>"), std::string::npos);
}

int g_displayCalls = 0;
// A display callback that only counts its calls. Tests reset the counter before each long
// operation and then check that it moved.
int CountDisplay(int, const char*, unsigned long) {
  ++g_displayCalls;
  return 1;
}

// The target's administrator differs from the source's in name and password: the
// source gets in only on the grant that the target's administrator made for it.
TEST_F(StubE2eTest, UserExportedToSecondServerWithDisplayCallbacks) {
  ServerProcess target;
  // The target is given an administrator other than "admin"/"secret", so the source's own
  // credentials cannot log in there.
  target.UseAdmin("boss", "pw-B");
  std::string error;
  ASSERT_TRUE(target.Start((folder_ / "data2").string(), {}, error)) << error;
  ConnectDescr* second = Logon(target.port(), "localhost", "boss", "pw-B");
  // Logon's "localhost" gives a descriptor other than cd_, so calls on `second` reach the target
  // server.
  ASSERT_NE(second, cd_);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(AddUser(cd_, "carol", "My Organization"), 1) << nqsGetLastError();
  UserInfo u;

  // Nothing granted: refused with a text that says so, the user stays as it was.
  EXPECT_EQ(nqsExportUserToServer(cd_, "carol", "", "My Organization", "127.0.0.1",
                                  target.port(), 0, nullptr),
            0);
  EXPECT_NE(std::string(nqsGetLastError())
                .find("No administrator of this server granted the move of user carol"),
            std::string::npos)
      << nqsGetLastError();
  ASSERT_EQ(GetUser(cd_, "carol", u), 1) << nqsGetLastError();
  EXPECT_EQ(u.active, 1);
  EXPECT_EQ(GetUser(second, "carol", u), 0);

  // The grant is sent as a raw call on the target. It names the user and the host the move will
  // come from.
  ASSERT_EQ(nqrCall(second, "nqsGrantUserMove", "%s~~%s", "carol", "127.0.0.1"), 1)
      << nqrGetLastErrorC(second);
  g_displayCalls = 0;
  int moved = nqsExportUserToServer(cd_, "carol", "", "My Organization", "127.0.0.1", target.port(),
                                    0, CountDisplay);
  ASSERT_EQ(moved, 1) << nqsGetLastError();
  EXPECT_GT(g_displayCalls, 0);
  ASSERT_EQ(GetUser(second, "carol", u), 1) << nqsGetLastError();
  ASSERT_EQ(GetUser(cd_, "carol", u), 1) << nqsGetLastError();
  EXPECT_EQ(u.active, 0);  // kept inactive on the source
}

TEST_F(StubE2eTest, UserImportedFromSecondServerWithDisplayCallbacks) {
  ServerProcess source;
  std::string error;
  ASSERT_TRUE(source.Start((folder_ / "data2").string(), {}, error)) << error;
  ConnectDescr* other = Logon(source.port(), "localhost");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, cd_);
  ASSERT_EQ(AddUser(other, "ivan", "My Organization"), 1) << nqsGetLastError();
  // The user's files are placed in the source's data folder. The check below expects the import to
  // copy them into data1.
  const fs::path data = folder_ / "data2" / "Users" / "ivan" / "docs";
  fs::create_directories(data);
  std::ofstream(data / "a.txt") << "alpha";

  g_displayCalls = 0;
  ASSERT_EQ(nqsImportUserFromServer(cd_, "127.0.0.1", "ivan", "admin", "secret", source.port(),
                                    CountDisplay),
            1)
      << nqsGetLastError();
  EXPECT_GT(g_displayCalls, 0);
  UserInfo u;
  ASSERT_EQ(GetUser(cd_, "ivan", u), 1) << nqsGetLastError();
  EXPECT_TRUE(fs::exists(folder_ / "data1" / "Users" / "ivan" / "docs" / "a.txt"));
  // A wrong password is the source server's refusal, passed on as the last error.
  EXPECT_EQ(nqsImportUserFromServer(cd_, "127.0.0.1", "ivan", "admin", "wrong", source.port(),
                                    CountDisplay),
            0);
  EXPECT_STRNE(nqsGetLastError(), "");
}

TEST_F(StubE2eTest, UserExportedToPackageAndImportedBack) {
  ASSERT_EQ(AddUser(cd_, "dave", "My Organization"), 1) << nqsGetLastError();
  g_displayCalls = 0;
  // The package path is relative to the server's data folder, as the file-operation test below
  // also shows.
  ASSERT_EQ(nqsExportUser(cd_, "dave", "Packages\\dave", 0, CountDisplay), 1) << nqsGetLastError();
  // The user still exists, so the import is refused with the server's text.
  EXPECT_EQ(nqsImportUser(cd_, "Packages\\dave", "", 0, CountDisplay), 0);
  EXPECT_NE(std::strstr(nqsGetLastError(), "already exists"), nullptr) << nqsGetLastError();
  ASSERT_EQ(nqsDeleteUser(cd_, "dave"), 1) << nqsGetLastError();
  // The third argument is the organization the user is imported into. GetUser then reports it as
  // "Returned".
  ASSERT_EQ(nqsImportUser(cd_, "Packages\\dave", "Returned", 0, CountDisplay), 1)
      << nqsGetLastError();
  UserInfo u;
  ASSERT_EQ(GetUser(cd_, "dave", u), 1) << nqsGetLastError();
  EXPECT_STREQ(u.organization, "Returned");
}

TEST_F(StubE2eTest, SettingsAndServerQueries) {
  char text1[1024], text8[1024];
  int o[6];
  ASSERT_EQ(nqsGetServerOptions(cd_, text1, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], text8), 1)
      << nqsGetLastError();
  // The options are written back exactly as read, so this checks only that a read reply can be
  // sent again.
  ASSERT_EQ(nqsSetServerOptions(cd_, text1, o[0], o[1], o[2], o[3], o[4], o[5], text8), 1)
      << nqsGetLastError();
  char configuration[1024];
  ASSERT_EQ(nqsGetDefaultConfigName(cd_, configuration), 1) << nqsGetLastError();
  EXPECT_STREQ(configuration, "Default");
  char name[64];
  // The buffer size is passed with the buffer; the name must come back non-empty.
  nqsGetComputerName(cd_, name, sizeof name);
  EXPECT_STRNE(name, "") << nqsGetLastError();
  char databaseDir[1024];
  nqsGetDatabaseDir(cd_, databaseDir);
  EXPECT_STRNE(databaseDir, "") << nqsGetLastError();
  int codepage = -1;
  EXPECT_NE(nqsGetServerCodepage(cd_, &codepage), 0);
}

// The remaining readers of each family, once each: the server answers with the fields
// the stub reads (a missing field would fail with "no more fields"). Each case lists
// the calls that failed.
class StubReadersTest : public StubE2eTest {
 protected:
  void Check(const char* name, bool ok) {
    // Records the call's name with the current last error rather than stopping, so one run reports
    // every reader that failed.
    if (!ok) failed_.push_back(std::string(name) + ": " + nqsGetLastError());
  }
  // For readers whose server may have nothing to give: a refusal is fine, a reply
  // short of the fields the stub reads is not.
  static bool FieldsComplete() {
    // Any other refusal passes. Only a reply too short for the stub's fields fails.
    return std::strstr(nqsGetLastError(), "no more fields") == nullptr;
  }
  // Callers clear the last error with nqsSetLastError("", nullptr) before the calls this checks.
  static bool NoError() { return nqsGetLastError()[0] == '\0'; }

  std::vector<std::string> failed_;
  // Scratch buffers shared by the calls in a test. A reader fills them and the matching writer
  // sends them back.
  char t[8][1024] = {};
  int v[14] = {};
};

TEST_F(StubReadersTest, UsersAndOrganizations) {
  ASSERT_EQ(AddUser(cd_, "erin", "My Organization"), 1) << nqsGetLastError();
  nqsSetLastError("", nullptr);
  nqsGetNUsers(cd_, &v[0], &v[1], &v[2]);
  Check("nqsGetNUsers", NoError());
  Check("nqsSetProtected", nqsSetProtected(cd_, "erin", 1) == 1);
  Check("nqsRenameOrganization", nqsAddNewOrganization(cd_, "Ops", "My Organization") == 1 &&
                                     nqsRenameOrganization(cd_, "Ops", "Operations") == 1);
  nqsSetLastError("", nullptr);
  nqsClearPassword(cd_, "erin");
  nqsCountActiveUsers(cd_, 1);
  Check("nqsClearPassword/nqsCountActiveUsers", NoError());
  Check("nqsGetNameOfUserDB", nqsGetNameOfUserDB(cd_, "erin", t[0]) == 1);
  // Checked by reading erin afterwards, who must then be gone.
  Check("nqsDeleteAllUsers", nqsDeleteAllUsers(cd_) == 1);
  UserInfo gone;
  Check("nqsDeleteAllUsers removed erin", GetUser(cd_, "erin", gone) == 0);
  EXPECT_TRUE(failed_.empty()) << ::testing::PrintToString(failed_);
}

// Each setting read, written back as read, and read again where it holds a secret.
TEST_F(StubReadersTest, SettingsReadAndWrittenBack) {
  Check("nqsGetMessageLogSettings",
        nqsGetMessageLogSettings(cd_, &v[0], &v[1], &v[2], &v[3], t[0], &v[4], &v[5], &v[6], &v[7],
                                 t[1], &v[8], &v[9], &v[10], &v[11]) == 1);
  Check("nqsSetMessageLogSettings",
        nqsSetMessageLogSettings(cd_, v[0], v[1], v[2], v[3], t[0], v[4], v[5], v[6], v[7], t[1],
                                 v[8], v[9], v[10], v[11]) == 1);
  Check("nqsGetMediaManagementCurrentValues",
        nqsGetMediaManagementCurrentValues(cd_, t[0], t[1], t[2], t[3], t[4]) == 1);
  Check("nqsSetMediaManagementCurrentValues",
        nqsSetMediaManagementCurrentValues(cd_, t[0], t[1], t[2], t[3], t[4]) == 1);
  Check("nqsGetMediaManagementOptions", nqsGetMediaManagementOptions(cd_, t[0], t[1], t[2]) == 1);
  Check("nqsSetMediaManagementOptions", nqsSetMediaManagementOptions(cd_, t[0], t[1], t[2]) == 1);
  Check("nqsGetDataGrowthScheduleAndFilter",
        nqsGetDataGrowthScheduleAndFilter(cd_, t[0], t[1], t[2], t[3], t[4]) == 1);
  Check("nqsSetDataGrowthScheduleAndFilter",
        nqsSetDataGrowthScheduleAndFilter(cd_, t[0], t[1], t[2], t[3], t[4]) == 1);
  // The secret fields are written with known values and read back, so t[2] and t[4] must return
  // them unchanged.
  Check("nqsSetDataProtectionSecurityData",
        nqsSetDataProtectionSecurityData(cd_, "tape1", "x", "serverpw", "y", "localpw") == 1);
  Check("nqsGetDataProtectionSecurityData",
        nqsGetDataProtectionSecurityData(cd_, t[0], t[1], t[2], t[3], t[4]) == 1 &&
            std::string(t[2]) == "serverpw" && std::string(t[4]) == "localpw");
  EXPECT_TRUE(failed_.empty()) << ::testing::PrintToString(failed_);
}

TEST_F(StubReadersTest, ServerFoldersAndDisks) {
  unsigned long total = 0, free = 0;
  nqsSetLastError("", nullptr);
  nqsGetNextConfigFileName(cd_, t[0]);
  Check("nqsGetNextConfigFileName", FieldsComplete());
  nqsSetLastError("", nullptr);
  nqsGetInstallDir(cd_, t[0]);
  nqsGetServerDBPathName(cd_, t[1]);
  nqsSaveNQServer(cd_);
  Check("nqsGetInstallDir/nqsGetServerDBPathName/nqsSaveNQServer", NoError());
  Check("nqsIsServerMemberOfDomain", nqsIsServerMemberOfDomain(cd_, t[0], &v[0]) == 1);
  Check("nqsHWDiskGetTotal", nqsHWDiskGetTotal(cd_, "C:\\", &total, &free) == 0);
  Check("nqsHWDiskGetFree", nqsHWDiskGetFree(cd_, "C:\\", &total, &free) == 0);
  Check("nqsGetLogicalDriveStrings", nqsGetLogicalDriveStrings(cd_, t[0], 1024) == 1);
  Check("nqsGetSubDirs", nqsGetSubDirs(cd_, "", t[0], 0, 0, &v[0]) == 1);
  Check("nqsGetDesktopFolders", nqsGetDesktopFolders(cd_, t[0]) == 1);
  // The folder buffer is emptied before the call.
  std::strcpy(t[0], "");
  Check("nqsGetFolderPath", nqsGetFolderPath(cd_, t[0]) == 1);
  // The folder and file are created under data1 before the call, which names the folder "Old".
  fs::create_directories(folder_ / "data1" / "Migrated" / "Old");
  std::ofstream(folder_ / "data1" / "Migrated" / "Old" / "m.txt") << "m";
  Check("nqsRestoreMigratedFiles", nqsRestoreMigratedFiles(cd_, "Old") == 1);
  EXPECT_TRUE(failed_.empty()) << ::testing::PrintToString(failed_);
}

TEST_F(StubReadersTest, LogsAndMonitors) {
  ASSERT_EQ(AddUser(cd_, "erin", "My Organization"), 1) << nqsGetLastError();
  nqsSetLastError("", nullptr);
  nqsSetStartPositionInActivityLog(cd_);
  nqsSetStartPositionInConnectivityLog(cd_);
  Check("nqsSetStartPositionIn...Log", NoError());
  nqsGetNextActivityItem(cd_, t[0], t[1], t[2], t[3], t[4], &v[0]);
  Check("nqsGetNextActivityItem", FieldsComplete());
  nqsGetNextConnectivityItem(cd_, t[0], t[1], t[2], t[3], t[4], t[5], &v[0]);
  Check("nqsGetNextConnectivityItem", FieldsComplete());
  Check("nqsGetLogFileNames", nqsGetLogFileNames(cd_, "erin", t[0], 0, &v[0]) == 1);
  // Walks at most 50 data folders until the call stops returning 1. The end of the list must leave
  // no error.
  for (int i = 0; i < 50 && nqsGetNextDataFolder(cd_, t[0]) == 1; ++i) {
  }
  Check("nqsGetNextDataFolder", NoError());
  nqsSetLastError("", nullptr);
  nqsClearMessageLog(cd_);
  Check("nqsClearMessageLog", NoError());
  EXPECT_TRUE(failed_.empty()) << ::testing::PrintToString(failed_);
}

TEST_F(StubReadersTest, DiscoveryDeploymentAndModems) {
  Check("nqsGetDiscoveryTable", nqsGetDiscoveryTable(cd_) != nullptr);
  nqsACIGetProgress(cd_, 0, t[0]);
  Check("nqsACIGetProgress", FieldsComplete());
  Check("nqsAutoDetectModems", nqsAutoDetectModems(cd_) == 1);
  EXPECT_TRUE(failed_.empty()) << ::testing::PrintToString(failed_);
}

int g_prompts = 0;
// Always answers 0, which the test's own comment says keeps the existing file. g_prompts counts
// how often the stub asked.
int KeepExisting(const char*) {
  ++g_prompts;
  return 0;
}

TEST_F(StubE2eTest, RestoreAsksBeforeReplacingAFile) {
  ASSERT_EQ(AddUser(cd_, "frank", "My Organization"), 1) << nqsGetLastError();
  const fs::path data = folder_ / "data1" / "Users" / "frank" / "docs";
  fs::create_directories(data);
  std::ofstream(data / "a.txt") << "alpha";
  // Sets up a restore request named "r1" for frank's data. nqsRestore below runs it by that name.
  ASSERT_EQ(nqsSetupRestoreUser(cd_, "frank", "", 0, "", 0, "", 1, "r1", 0), 1)
      << nqsGetLastError();
  g_displayCalls = 0;
  g_prompts = 0;
  ASSERT_EQ(nqsRestore(cd_, "r1", CountDisplay, KeepExisting), 1) << nqsGetLastError();
  // The first run finds nothing in the way, so it never asks.
  EXPECT_EQ(g_prompts, 0);
  // The second run finds the restored file and asks; the answer 0 keeps it.
  ASSERT_EQ(nqsRestore(cd_, "r1", CountDisplay, KeepExisting), 1) << nqsGetLastError();
  EXPECT_EQ(g_prompts, 1);
  EXPECT_GT(g_displayCalls, 0);
  // An unknown request name fails even with no callbacks given.
  EXPECT_EQ(nqsRestore(cd_, "nobody-at-all", nullptr, nullptr), 0);
  EXPECT_STRNE(nqsGetLastError(), "");
}

TEST_F(StubE2eTest, DeploymentRequestRunsToTheEnd) {
  // The list is written under drive_c in the test folder. The request names it as
  // C:\lists\clients.txt.
  const fs::path list = folder_ / "drive_c" / "lists" / "clients.txt";
  fs::create_directories(list.parent_path());
  std::ofstream(list) << "pc1\npc2\n";
  char databaseDir[1024];
  nqsGetDatabaseDir(cd_, databaseDir);
  char message[1024] = "";
  int request =
      nqsACIManageSend(cd_, "C:\\lists\\clients.txt", 0, "Default", "My Organization", "", "",
                       databaseDir, 0, 0, 0, 0, "", 0, 0, "", 0, "", "", "", 0, 0, 0, message);
  ASSERT_GT(request, 0) << nqsGetLastError();
  int percent = 0;
  // Polls at most 200 times with 25 ms pauses, about 5 seconds in all. It stops early at 100 or
  // -1.
  for (int i = 0; i < 200; ++i) {
    percent = nqsACIGetProgress(cd_, 0, message);
    if (percent == 100 || percent == -1) break;
    usleep(25000);
  }
  EXPECT_EQ(percent, 100) << message << " / " << nqsGetLastError();
}

TEST_F(StubE2eTest, ServerFileOperations) {
  const fs::path files = folder_ / "data1";  // names are relative to the data folder
  fs::create_directories(files);
  std::ofstream(files / "one.cfg") << "x";
  EXPECT_EQ(nqsRenameFile(cd_, "one.cfg", "ONE.CFG"), 1);  // no call, the file stays
  EXPECT_TRUE(fs::exists(files / "one.cfg"));
  ASSERT_EQ(nqsRenameFile(cd_, "one.cfg", "two.cfg"), 1) << nqsGetLastError();
  EXPECT_TRUE(fs::exists(files / "two.cfg"));
  ASSERT_EQ(nqsDeleteFile(cd_, "two.cfg"), 1) << nqsGetLastError();
  EXPECT_FALSE(fs::exists(files / "two.cfg"));
  // A name that climbs out of the data folder is refused with a last error.
  EXPECT_EQ(nqsDeleteFile(cd_, "..\\outside.cfg"), 0);
  EXPECT_STRNE(nqsGetLastError(), "");
}

TEST_F(StubE2eTest, UserDataMovedCopiedAndConfigurationsCopied) {
  ASSERT_EQ(AddUser(cd_, "gina", "My Organization"), 1) << nqsGetLastError();
  const fs::path data = folder_ / "data1" / "Users" / "gina" / "docs";
  fs::create_directories(data);
  std::ofstream(data / "a.txt") << "alpha";
  g_displayCalls = 0;
  ASSERT_EQ(nqsExportData(cd_, "gina", "Exports\\gina", CountDisplay), 1) << nqsGetLastError();
  EXPECT_TRUE(fs::exists(folder_ / "data1" / "Exports" / "gina" / "docs" / "a.txt"));
  // The move is from the user's data folder to Moved\gina. The backup log below is therefore
  // written under Moved.
  ASSERT_EQ(nqsMoveUserData(cd_, "gina", "Moved\\gina", CountDisplay), 1) << nqsGetLastError();
  EXPECT_TRUE(fs::exists(folder_ / "data1" / "Moved" / "gina" / "docs" / "a.txt"));
  EXPECT_GT(g_displayCalls, 0);

  ASSERT_EQ(nqsCopyConfigFromServer(cd_, "Default", "default.cfg", 1, 0), 1) << nqsGetLastError();
  ASSERT_EQ(nqsCopyConfigToServer(cd_, "Copied", "default.cfg", 1, 0), 1) << nqsGetLastError();
  // Copying this set to the server is expected to fail, with a last error text.
  EXPECT_EQ(nqsCopyBSToServer(cd_, "Set", "set.bs", 1, 0), 0);
  EXPECT_STRNE(nqsGetLastError(), "");

  // A backup log in the user's (moved) data folder, listed and read.
  fs::create_directories(folder_ / "data1" / "Moved" / "gina" / "Logs");
  std::ofstream(folder_ / "data1" / "Moved" / "gina" / "Logs" / "Backup.log") << "one\ntwo\n";
  char names[1024], lines[1024];
  int count = -1;
  ASSERT_EQ(nqsGetLogFileNames(cd_, "gina", names, 0, &count), 1) << nqsGetLastError();
  EXPECT_NE(std::strstr(names, "Backup.log"), nullptr) << names;
  ASSERT_EQ(nqsGetBackupLog(cd_, "gina", "Backup.log", lines, 0, &count), 1) << nqsGetLastError();
  // The log file written above holds two lines.
  EXPECT_EQ(count, 2);
  EXPECT_NE(std::strstr(lines, "two"), nullptr) << lines;
}

TEST_F(StubE2eTest, OldestServerTakesTheOlderUserFormats) {
  ServerProcess old;
  std::string error;
  // Extra arguments are appended after the standard ones. Here they make the server answer as
  // version "1.1".
  ASSERT_TRUE(old.Start((folder_ / "data-old").string(), {"--server-version", "1.1"}, error))
      << error;
  ConnectDescr* cd = Logon(old.port(), "localhost");
  ASSERT_NE(cd, cd_);
  ASSERT_NE(cd, nullptr);
  ASSERT_EQ(AddUser(cd, "hank", "My Organization"), 1) << nqsGetLastError();
  UserInfo u;
  // A marker is set before the read, so the test can see the field was left untouched.
  u.u16 = 4242;
  ASSERT_EQ(GetUser(cd, "hank", u), 1) << nqsGetLastError();
  EXPECT_STREQ(u.password, "pw");
  EXPECT_EQ(u.u16, 4242u);  // not sent by a "1.1" server, left as it was
}

}  // namespace
}  // namespace serverstub_e2e
