// The client stub against QorvServer: a configuration with a save set (paths, files,
// wildcards, applications), options, schedules, throttling, asset management,
// restore options and protocols is edited through the library, the server is
// restarted, and everything is read back through the library after reconnecting:
// against the newest server and against servers emulating "11.0.2" and "1.1".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clientstub/nqclient.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace clientstub_e2e {
namespace {

namespace fs = std::filesystem;
using qorv_test::ServerProcess;

// Groups the server versions by how much of the written configuration survives;
// ExpectConfiguration and ExpectSaveSet choose their expected values by it.
enum class Generation { kNewest, kIntermediate, kOldest };

// One test parameter: a server version to emulate and the generation it belongs to.
struct Version {
  const char* name;  // "" for the server's own version
  Generation generation;
};

// Each test gets its own temporary folder, client library session and server. Descriptors from
// Connect are kept in connections_ so TearDown can disconnect them before the server and the
// library are stopped.
class ClientE2E : public ::testing::TestWithParam<Version> {
 protected:
  void SetUp() override {
    // The prefix is optional so that it can be created here and reset last in TearDown, after the
    // server using it has stopped.
    prefix_.emplace("nqclient_e2e");
    ASSERT_TRUE(prefix_->ok());
    folder_ = prefix_->path();
    // The client library is started before any connection and stopped in TearDown only after every
    // connection is closed.
    nqcStartClient(0);
    StartServer();
  }

  void TearDown() override {
    for (ConnectDescr*& cd : connections_) {
      if (cd != nullptr) nqrDisconnect(cd);
    }
    server_.Stop();
    nqcStopClient();
    prefix_.reset();
  }

  void StartServer() {
    std::vector<std::string> args;
    // An empty name runs the server as its own version, with no --server-version flag.
    if (GetParam().name[0] != '\0') args = {"--server-version", GetParam().name};
    std::string error;
    // The data folder stays the same across calls, so a later StartServer reopens the store
    // written before it; that is what the restart test relies on.
    ASSERT_TRUE(server_.Start((folder_ / "data").string(), args, error)) << error;
  }

  // Returns nullptr only when connecting fails. A failed login is a non-fatal failure, and the
  // descriptor is still kept so that it gets disconnected.
  ConnectDescr* Connect() {
    ConnectDescr* cd = nqrConnect("127.0.0.1", server_.port());
    EXPECT_NE(cd, nullptr) << nqrGetLastErrorC(nullptr);
    if (cd == nullptr) return nullptr;
    EXPECT_NE(nqrLogin(cd, "admin", "secret"), 0) << nqrGetLastErrorC(cd);
    connections_.push_back(cd);
    return cd;
  }

  // Clearing the list keeps TearDown from disconnecting the same descriptors a second time.
  void DisconnectAll() {
    for (ConnectDescr*& cd : connections_) {
      if (cd != nullptr) nqrDisconnect(cd);
    }
    connections_.clear();
  }

  Generation generation() const { return GetParam().generation; }

  std::optional<qorv::testing::TempPrefix> prefix_;
  fs::path folder_;
  ServerProcess server_;
  std::vector<ConnectDescr*> connections_;
};

// The values written; each group distinct so that a shifted field shows.
constexpr long kLongOption = 2000000000L;

// Builds the configuration "Notebooks" from "Default": it checks that Default exists and Notebooks
// does not, reads Default, overwrites each option group with distinct values and writes the result
// as Notebooks. It then adds the save set "Office" to it. An ASSERT here only leaves this helper,
// so the caller checks HasFatalFailure.
void WriteConfiguration(ConnectDescr* cd) {
  ASSERT_EQ(nqcCheckConfigFile(cd, "Default"), 1) << nqcGetLastError();
  ASSERT_EQ(nqcCheckConfigFile(cd, "Notebooks"), 0);
  ASSERT_EQ(nqcReadConfigInfo(cd, "Default"), 1) << nqcGetLastError();
  // Each option holds its own position. The second slot is the long, so option 5 holds 5, and
  // ExpectConfiguration checks that pattern.
  nqcSetBackupOptions(cd, 1, kLongOption, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
  nqcSetRestoreOptions(cd, "C:\\Restore", 0);
  // Schedule n holds 100 + n: 37 values from 101 to 137.
  nqcSetSchedules(cd, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                  116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
                  132, 133, 134, 135, 136, 137);
  EXPECT_EQ(nqcSetNetworkThrottlingProperties(cd, 1, 50, 1, 20, 2, 30, 3, 40, 4), 1);
  nqcSetAssetManagement(cd, "inventory", 1, 2, 3);
  nqcSetClientProtocols(cd, "backup.example", "spare.example", 1900, "C:\\Modem", "\\\\srv\\share",
                        6, 7, "COM1", 9, 10, "user", "domain", 13, 14, "proxy", 16, 17, 18, 19, 20,
                        21, 22, 23, 24);
  // Resets the last-error text, so the empty-text check after the save-set calls sees only errors
  // raised from here on.
  nqcSetLastError("", nullptr);
  ASSERT_EQ(nqcWriteConfigInfo(cd, "Notebooks"), 1) << nqcGetLastError();

  // The profile is built through the library and written in one step by nqcWriteSaveSetProfile at
  // the end.
  nqcInitSaveSetProfile(cd, "Notebooks", "Office", 1);
  nqcSetSaveSetMiscInfo(cd, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  nqcAddSaveSetNextAppList(cd, "Word", "winword.exe");
  nqcAddSaveSetNextAppList(cd, "Mail", "mail.exe");
  nqcAddSaveSetNextExtensionPathList(cd, "C:\\Docs", 1, 2);
  // Each file call attaches to the files path added just before it: report.doc and budget.xls go
  // under C:\Data, and inbox.pst goes under D:\Mail.
  nqcAddSaveSetNextFilesPathList(cd, "C:\\Data", 1, 0, 5);
  nqcSetSaveSetNextFilesPathFile(cd, "report.doc", 11, 12, 13);
  nqcSetSaveSetNextFilesPathFile(cd, "budget.xls", 14, 15, 16);
  nqcAddSaveSetNextFilesPathList(cd, "D:\\Mail", 0, 1, 6);
  nqcSetSaveSetNextFilesPathFile(cd, "inbox.pst", 21, 22, 23);
  nqcAddNextBackupSetIncWildCard(cd, "*.doc", "C:\\", "My Documents", "", 1);
  nqcAddNextBackupSetExcWildCard(cd, "*.tmp", "C:\\", "", "", 0);
  ASSERT_STREQ(nqcGetLastError(), "");
  ASSERT_EQ(nqcWriteSaveSetProfile(cd), 1) << nqcGetLastError();
}

// Reads Notebooks back and compares each group with what WriteConfiguration wrote. Fields that an
// older generation does not keep are expected at that generation's value instead.
void ExpectConfiguration(ConnectDescr* cd, Generation generation) {
  ASSERT_EQ(nqcReadConfigInfo(cd, "Notebooks"), 1) << nqcGetLastError();
  nqcSetLastError("", nullptr);

  // b[1] stays unused because the second option is a long and is read into b2.
  int b[13] = {};
  long b2 = 0;
  nqcGetBackupOptions(cd, &b[0], &b2, &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9],
                      &b[10], &b[11], &b[12]);
  EXPECT_EQ(b2, kLongOption);
  // Options 1 and 3 to 7 must survive on every generation.
  for (int i : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(b[i], i + 1) << "backup option " << i + 1;
  // Options 8 to 13 survive only on the newest server. The others read them back as 0, so index 9
  // expects 10 on the newest and 0 elsewhere.
  for (int i = 7; i < 13; ++i) {
    EXPECT_EQ(b[i], generation == Generation::kNewest ? i + 1 : 0) << "backup option " << i + 1;
  }

  char text[1024];
  int value = -1;
  nqcGetRestoreOptions(cd, text, &value);
  EXPECT_STREQ(text, "C:\\Restore");
  EXPECT_EQ(value, 0);

  int c[37] = {};
  nqcGetSchedules(cd, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10],
                  &c[11], &c[12], &c[13], &c[14], &c[15], &c[16], &c[17], &c[18], &c[19], &c[20],
                  &c[21], &c[22], &c[23], &c[24], &c[25], &c[26], &c[27], &c[28], &c[29], &c[30],
                  &c[31], &c[32], &c[33], &c[34], &c[35], &c[36]);
  // Schedules 1 to 33 survive everywhere and read back as 101 to 133.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(c[i], 101 + i) << "schedule " << i + 1;
  // The oldest server returns these fixed values for schedules 34 to 37. For example, i = 36
  // expects oldestDefaults[3] = 10 on the oldest server and 137 on the others.
  const int oldestDefaults[] = {0, 1, 1, 10};
  for (int i = 33; i < 37; ++i) {
    EXPECT_EQ(c[i], generation == Generation::kOldest ? oldestDefaults[i - 33] : 101 + i)
        << "schedule " << i + 1;
  }

  int t[9] = {};
  EXPECT_EQ(nqcGetNetworkThrottlingProperties(cd, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6],
                                              &t[7], &t[8]),
            1);
  // Throttling must come back exactly as written, on all generations.
  const int throttling[] = {1, 50, 1, 20, 2, 30, 3, 40, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], throttling[i]) << "throttling " << i + 1;

  int a[3] = {};
  nqcGetAssetManagement(cd, text, &a[0], &a[1], &a[2]);
  EXPECT_STREQ(text, "inventory");
  // Only the third asset number is checked.
  EXPECT_EQ(a[2], 3);

  // s[5] receives three of the string outputs. Only what is left in it, "proxy", is checked.
  char s[6][1024];
  int p[18] = {};
  nqcGetClientProtocols(cd, s[0], s[1], &p[0], s[2], s[3], &p[1], &p[2], s[4], &p[3], &p[4], s[5],
                        s[5], &p[5], &p[6], s[5], &p[7], &p[8], &p[9], &p[10], &p[11], &p[12],
                        &p[13], &p[14], &p[15]);
  EXPECT_STREQ(s[0], "backup.example");
  EXPECT_STREQ(s[3], "\\\\srv\\share");
  EXPECT_STREQ(s[5], "proxy");
  EXPECT_EQ(p[0], 1900);
  EXPECT_EQ(p[15], 24);
  // No call since the reset above may have set an error text.
  EXPECT_STREQ(nqcGetLastError(), "");
}

void ExpectSaveSet(ConnectDescr* cd, Generation generation) {
  nqcReadBackupSetList(cd, "Notebooks");
  char name[1024];
  // Exactly one save set, "Office", is listed for Notebooks; a second read returns 0.
  ASSERT_EQ(nqcGetNextBackupSetList(cd, name), 1) << nqcGetLastError();
  EXPECT_STREQ(name, "Office");
  EXPECT_EQ(nqcGetNextBackupSetList(cd, name), 0);
  EXPECT_EQ(nqcBackupSetExists(cd, "Notebooks", "Office"), 1);
  // The set belongs to Notebooks only, so Default does not report it.
  EXPECT_EQ(nqcBackupSetExists(cd, "Default", "Office"), 0);
  char* configurations = nullptr;
  // The list string is allocated by the library and handed back through nqcFree.
  EXPECT_EQ(nqcGetAllConfigsForABackup(cd, "Office", &configurations), 1);
  ASSERT_NE(configurations, nullptr);
  EXPECT_STREQ(configurations, "Notebooks");
  nqcFree(configurations);

  ASSERT_EQ(nqcReadSaveSetProfile(cd, "Notebooks", "Office"), 1) << nqcGetLastError();
  nqcSetLastError("", nullptr);
  // Prefilled with -1 so that a field the server leaves unset stays visible as -1.
  int m[10];
  for (int& v : m) v = -1;
  ASSERT_EQ(nqcGetSaveSetMiscInfo(cd, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8],
                                  &m[9]),
            1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m[i], i + 1);
  // The ninth field reads 9 on the newest server and 0 on the intermediate one. On the oldest it
  // stays at the -1 preset.
  EXPECT_EQ(m[8], generation == Generation::kNewest   ? 9
                  : generation == Generation::kOldest ? -1
                                                      : 0);
  // The tenth field reads 10 except on the oldest server, which gives 0.
  EXPECT_EQ(m[9], generation == Generation::kOldest ? 0 : 10);

  char t1[1024], t2[1024], t3[1024], t4[1024];
  ASSERT_EQ(nqcGetSaveSetAppListSize(cd), 2);
  // The first read returns the first application added; only the second, "Mail", is compared, so
  // the order is the order of adding.
  EXPECT_EQ(nqcGetSaveSetNextAppList(cd, t1, t2), 1);
  EXPECT_EQ(nqcGetSaveSetNextAppList(cd, t1, t2), 1);
  EXPECT_STREQ(t1, "Mail");
  EXPECT_STREQ(t2, "mail.exe");
  EXPECT_EQ(nqcGetSaveSetNextAppList(cd, t1, t2), 0);

  // Three paths: one extension path and two files paths.
  EXPECT_EQ(nqcGetSaveSetPathListSize(cd), 3);
  int v1 = -1, v2 = -1;
  // Extension paths are read through their own iterator, apart from the files paths.
  ASSERT_EQ(nqcGetSaveSetNextExtensionPathList(cd, t1, &v1), 1);
  EXPECT_STREQ(t1, "C:\\Docs");
  EXPECT_EQ(v1, 1);
  EXPECT_EQ(nqcGetSaveSetNextExtensionPathList(cd, t1, &v1), 0);

  // Mirrors the paths and files that WriteConfiguration added, in the same order.
  struct File {
    const char* name;
    unsigned long values[3];
  };
  struct Path {
    const char* path;
    int v1, v2;
    std::vector<File> files;
  };
  const Path kPaths[] = {
      {"C:\\Data", 1, 0, {{"report.doc", {11, 12, 13}}, {"budget.xls", {14, 15, 16}}}},
      {"D:\\Mail", 0, 1, {{"inbox.pst", {21, 22, 23}}}},
  };
  for (const Path& path : kPaths) {
    ASSERT_EQ(nqcGetSaveSetNextFilesPath(cd, t1, &v1, &v2), 1) << nqcGetLastError();
    EXPECT_STREQ(t1, path.path);
    EXPECT_EQ(v1, path.v1);
    EXPECT_EQ(v2, path.v2);
    for (const File& file : path.files) {
      // Preset to 7 so that a server that does not fill the third value leaves 7 in place; the
      // oldest generation is expected to do that.
      unsigned long last = 7;
      ASSERT_EQ(nqcGetSaveSetNextFilesPathFile(cd, t1, t2, t3, &last), 1) << nqcGetLastError();
      EXPECT_STREQ(t1, file.name);
      // The first two file values come back as decimal text; the third comes back as a number.
      EXPECT_EQ(std::string(t2), std::to_string(file.values[0]));
      EXPECT_EQ(std::string(t3), std::to_string(file.values[1]));
      EXPECT_EQ(last, generation == Generation::kOldest ? 7ul : file.values[2]);
    }
    // After a path's last file, the next file read must return 0 before the next path starts.
    unsigned long ignored = 0;
    EXPECT_EQ(nqcGetSaveSetNextFilesPathFile(cd, t1, t2, t3, &ignored), 0);
  }
  // No third files path follows.
  EXPECT_EQ(nqcGetSaveSetNextFilesPath(cd, t1, &v1, &v2), 0);

  ASSERT_EQ(nqcGetNumBackupSetIncWildCard(cd), 1);
  ASSERT_EQ(nqcGetNumBackupSetExcWildCard(cd), 1);
  int flag = -1;
  ASSERT_EQ(nqcGetNextBackupSetIncWildCard(cd, t1, t2, t3, t4, &flag), 1);
  EXPECT_STREQ(t1, "*.doc");
  EXPECT_STREQ(t3, "My Documents");
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(nqcGetNextBackupSetExcWildCard(cd, t1, t2, t3, t4, &flag), 1);
  EXPECT_STREQ(t1, "*.tmp");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(nqcGetNextBackupSetExcWildCard(cd, t1, t2, t3, t4, &flag), 0);
}

// Writes the configuration, drops every connection, restarts the server on the same data,
// reconnects and checks everything. It then removes the set.
TEST_P(ClientE2E, ConfigurationSurvivesReconnectAndRestart) {
  ConnectDescr* cd = Connect();
  ASSERT_NE(cd, nullptr);
  WriteConfiguration(cd);
  // An ASSERT inside WriteConfiguration only ended that helper, so the test stops here itself.
  if (HasFatalFailure()) return;

  // Connections are closed before the server stops, so TearDown holds no descriptors to the old
  // process.
  DisconnectAll();
  server_.Stop();
  StartServer();
  cd = Connect();
  ASSERT_NE(cd, nullptr);
  ExpectConfiguration(cd, generation());
  ExpectSaveSet(cd, generation());

  // Removing the set leaves the configuration without it.
  EXPECT_EQ(nqcCaptureProfileRemove(cd, "Notebooks", "Office"), 1) << nqcGetLastError();
  EXPECT_EQ(nqcBackupSetExists(cd, "Notebooks", "Office"), 0);
  // Removing it again fails, since the set no longer exists.
  EXPECT_EQ(nqcCaptureProfileRemove(cd, "Notebooks", "Office"), 0);
}

TEST_P(ClientE2E, SpecialFoldersComeFromTheServer) {
  ConnectDescr* cd = Connect();
  ASSERT_NE(cd, nullptr);
  // The library fills these pointers. A non-null first entry shows that a list arrived from the
  // server.
  const char* names[42] = {};
  nqcGetIncludeSpecialFolders(cd, names);
  ASSERT_NE(names[0], nullptr) << nqcGetLastError();
  // The include check is expected to accept the upper-case name. "Recycle Bin" counts as an
  // exclude folder but not as an include folder.
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "MY DOCUMENTS"), 1);
  EXPECT_EQ(nqcCheckExcSpecialFolder(cd, "recycle bin"), 1);
  EXPECT_EQ(nqcCheckIncSpecialFolder(cd, "Recycle Bin"), 0);
}

// Runs every test once per server version; the lambda turns the generation into the test-name
// suffix.
INSTANTIATE_TEST_SUITE_P(Servers, ClientE2E,
                         ::testing::Values(Version{"", Generation::kNewest},
                                           Version{"11.0.2", Generation::kIntermediate},
                                           Version{"1.1", Generation::kOldest}),
                         [](const ::testing::TestParamInfo<Version>& info) {
                           switch (info.param.generation) {
                             case Generation::kNewest:
                               return std::string("Newest");
                             case Generation::kIntermediate:
                               return std::string("V11_0_2");
                             case Generation::kOldest:
                               return std::string("V1_1");
                           }
                           // Not reached for the three values above, but gives the lambda a return
                           // on every path.
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace clientstub_e2e
