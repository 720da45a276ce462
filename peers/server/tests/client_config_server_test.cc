// The client-configuration functions of the server at the wire: field counts by the
// emulated version, per-connection editing state, the editing section, and the user's
// backups, revisions and restore list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "peers/server/users_table.h"
#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Joins the numbers from..to with "~~" and no leading separator, so Numbers(1, 3) gives "1~~2~~3"
// and Numbers(1, 37) gives 37 fields; when from > to the result is empty.
std::string Numbers(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += (text.empty() ? "" : "~~") + std::to_string(i);
  return text;
}

// An empty version leaves server_version at its default, which the case tables below call the
// server's own; any other string makes the server answer as that version.
ServerOptions WithVersion(const std::string& version) {
  ServerOptions options;
  if (!version.empty()) options.server_version = version;
  return options;
}

// Shares only the login step; each test builds its own servers and clients, so nothing carries
// from one test to the next.
class ClientConfigServer : public ::testing::Test {
 protected:
  // A logged-in client of `server`.
  static void LogIn(TestClient& client, TestServer& server) {
    ASSERT_TRUE(client.Connect(server.port()));
    ASSERT_EQ(client.Login(), "1");
  }
};

// A setter takes exactly the field count of the emulated version and refuses any other, so one
// count can be taken under one version and refused under another.
TEST_F(ClientConfigServer, FieldCountsFollowTheEmulatedVersion) {
  struct Case {
    const char* version;  // "" the server's own
    const char* function;
    std::string fields;
    const char* status;  // "1" taken, "0" refused
  };
  // Traced from the rows: the server's own version takes 37 schedule fields and 13 backup options,
  // "1.1" takes 33 and 7, and "11.0.2" takes 37 and 7; nqcGetSaveSetMiscInfo is refused here
  // because nothing loaded a save set first.
  const Case kCases[] = {
      {"", "nqcSetSchedules", Numbers(1, 37), "1"},
      {"", "nqcSetSchedules", Numbers(1, 33), "0"},
      {"1.1", "nqcSetSchedules", Numbers(1, 33), "1"},
      {"1.1", "nqcSetSchedules", Numbers(1, 37), "0"},
      {"11.0.2", "nqcSetSchedules", Numbers(1, 37), "1"},
      {"", "nqcSetBackupOptions", Numbers(1, 13), "1"},
      {"", "nqcSetBackupOptions", Numbers(1, 7), "0"},
      {"11.0.2", "nqcSetBackupOptions", Numbers(1, 7), "1"},
      {"11.0.2", "nqcSetBackupOptions", Numbers(1, 13), "0"},
      {"1.1", "nqcSetBackupOptions", Numbers(1, 7), "1"},
      {"", "nqcSetNetworkThrottlingProperties", Numbers(1, 9), "1"},
      {"", "nqcSetNetworkThrottlingProperties", Numbers(1, 8), "0"},
      {"", "nqcSetClientProtocols", Numbers(1, 24), "1"},
      {"", "nqcSetAssetManagement", "a~~1~~2~~3", "1"},
      {"", "nqcReadConfigInfo", "Nothing", "0"},
      {"", "nqcCheckConfigFile", "Default", "1"},
      {"", "nqcCheckConfigFile", "Nothing", "0"},
      {"", "nqcGetSaveSetMiscInfo", "", "0"},  // no save set loaded
  };
  for (const Case& c : kCases) {
    // A new server for every case, so the version of one case never reaches the next.
    TestServer server(WithVersion(c.version));
    TestClient client;
    LogIn(client, server);
    std::string reply = client.Call(c.function, c.fields, true);
    // Only the status character is compared, since a refusal carries text after the "0"; the
    // message names the case that failed.
    EXPECT_EQ(reply.substr(0, 1), c.status) << c.version << " " << c.function << ": " << reply;
  }
}

// The reply's first field is the status, so the data field count is the total minus one; the
// server's own nqcGetSchedules, for example, answers 38 fields, "1" and 37 values.
TEST_F(ClientConfigServer, GettersAnswerTheFieldsOfTheEmulatedVersion) {
  struct Case {
    const char* version;
    const char* function;
    size_t fields;
  };
  const Case kCases[] = {
      {"", "nqcGetSchedules", 37},         {"1.1", "nqcGetSchedules", 33},
      {"11.0.2", "nqcGetSchedules", 37},   {"", "nqcGetBackupOptions", 13},
      {"1.1", "nqcGetBackupOptions", 7},   {"11.0.2", "nqcGetBackupOptions", 7},
      {"", "nqcGetSaveSetMiscInfo", 10},   {"11.0.2", "nqcGetSaveSetMiscInfo", 9},
      {"1.1", "nqcGetSaveSetMiscInfo", 8},
  };
  for (const Case& c : kCases) {
    TestServer server(WithVersion(c.version));
    TestClient client;
    LogIn(client, server);
    // Loads a save set in every case, because nqcGetSaveSetMiscInfo is refused when none is
    // loaded.
    ASSERT_EQ(client.Call("nqcInitSaveSetProfile", "Default~~Office~~1", true), "1");
    std::vector<std::string> fields = Fields(client.Call(c.function));
    // Guards the index below, so an empty reply fails here and does not read past the end.
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0], "1") << c.version << " " << c.function;
    EXPECT_EQ(fields.size() - 1, c.fields) << c.version << " " << c.function;
  }
}

TEST_F(ClientConfigServer, DefaultsOfAFreshConfiguration) {
  TestServer server;
  TestClient client;
  LogIn(client, server);
  ASSERT_EQ(client.Call("nqcReadConfigInfo", "Default", true), "1");
  EXPECT_EQ(client.Call("nqcGetNetworkThrottlingProperties"), "1~~0~~100~~0~~24~~0~~10~~0~~16~~0");
  std::vector<std::string> schedules = Fields(client.Call("nqcGetSchedules"));
  // 38 is the status plus the 37 schedule fields of the server's own version; as index 0 holds the
  // status, schedules[34] is the 34th value.
  ASSERT_EQ(schedules.size(), 38u);
  EXPECT_EQ(schedules[34], "0");
  EXPECT_EQ(schedules[35], "1");
  EXPECT_EQ(schedules[37], "10");
}

// Changes made after nqcReadConfigInfo live on the editing connection only; another connection
// sees them once nqcWriteConfigInfo stores them.
TEST_F(ClientConfigServer, EditsStayOnTheirConnectionUntilWritten) {
  TestServer server;
  TestClient editor, other;
  LogIn(editor, server);
  LogIn(other, server);
  ASSERT_EQ(editor.Call("nqcReadConfigInfo", "Default", true), "1");
  ASSERT_EQ(editor.Call("nqcSetRestoreOptions", "C:\\R~~0", true), "1");
  ASSERT_EQ(other.Call("nqcReadConfigInfo", "Default", true), "1");
  // The other connection still reads the defaults, an empty path and "1", because the editor has
  // not written yet.
  EXPECT_EQ(other.Call("nqcGetRestoreOptions"), "1~~~~1");
  // An empty name writes back the configuration that was read, as the "Default" read that follows
  // shows.
  ASSERT_EQ(editor.Call("nqcWriteConfigInfo", "", true), "1");
  ASSERT_EQ(other.Call("nqcReadConfigInfo", "Default", true), "1");
  EXPECT_EQ(other.Call("nqcGetRestoreOptions"), "1~~C:\\R~~0");

  // A save set needs a configuration that exists.
  ASSERT_EQ(editor.Call("nqcInitSaveSetProfile", "Missing~~Office~~1", true), "1");
  // Init accepts a configuration name that does not exist; the refusal comes only when the set is
  // written.
  EXPECT_EQ(editor.Call("nqcWriteSaveSetProfile").substr(0, 1), "0");
  // A file needs a files path to belong to.
  ASSERT_EQ(editor.Call("nqcInitSaveSetProfile", "Default~~Office~~1", true), "1");
  EXPECT_EQ(editor.Call("nqcSetSaveSetNextFilesPathFile", "a.doc~~1~~2~~3", true).substr(0, 1),
            "0");
  // nqcReset forgets the loaded set.
  ASSERT_EQ(editor.Call("nqcReset"), "1");
  // After nqcReset no save set is loaded, so even a set whose configuration exists cannot be
  // written.
  EXPECT_EQ(editor.Call("nqcWriteSaveSetProfile").substr(0, 1), "0");
}

TEST_F(ClientConfigServer, EditingSectionIsHeldByOneConnectionAtATime) {
  TestServer server;
  TestClient first, second;
  LogIn(first, server);
  LogIn(second, server);
  EXPECT_EQ(first.Call("nqcCriticalSection", "1", true), "1");
  // The holder entering again is answered "1", not refused.
  EXPECT_EQ(first.Call("nqcCriticalSection", "1", true), "1");  // again: still its own
  EXPECT_EQ(second.Call("nqcCriticalSection", "1", true).substr(0, 1), "0");
  // Leaving a section it does not hold is answered "1", yet the first connection keeps it, as the
  // next refusal shows.
  EXPECT_EQ(second.Call("nqcCriticalSection", "0", true), "1");  // leaving what it has not
  EXPECT_EQ(second.Call("nqcCriticalSection", "1", true).substr(0, 1), "0");
  EXPECT_EQ(first.Call("nqcCriticalSection", "0", true), "1");
  EXPECT_EQ(second.Call("nqcCriticalSection", "1", true), "1");
  // A holder that disconnects gives the section back.
  second.Close();
  TestClient third;
  LogIn(third, server);
  std::string reply;
  // Up to 100 tries 20 ms apart, about two seconds, for the server to notice the closed connection
  // and free the section.
  for (int i = 0; i < 100 && reply != "1"; ++i) {
    reply = third.Call("nqcCriticalSection", "1", true);
    if (reply != "1") usleep(20000);  // the server ends the closed connection on its thread
  }
  EXPECT_EQ(reply, "1");
}

TEST_F(ClientConfigServer, BackupsRevisionsAndTheRestoreList) {
  TestServer server;
  TestClient client;
  LogIn(client, server);
  // Creates the configuration Notebooks directly, with no read before it, so the three sets below
  // have a configuration to belong to.
  ASSERT_EQ(client.Call("nqcWriteConfigInfo", "Notebooks", true), "1");
  for (const char* set : {"Mail", "Office", "Photos"}) {
    ASSERT_EQ(client.Call("nqcInitSaveSetProfile", std::string("Notebooks~~") + set + "~~1", true),
              "1");
    ASSERT_EQ(client.Call("nqcWriteSaveSetProfile"), "1");
  }
  ASSERT_EQ(client.Call("nqsAddNewUser",
                        "alice~~pw~~Notebooks~~~~17~~1~~0~~0~~0~~My Organization~~1024", true),
            "1");
  // The number after the user's name caps the list: 5 gives all three sets in name order, 2 only
  // the first two.
  EXPECT_EQ(client.Call("nqcGetListOfBackups", "alice~~5", true), "1~~3~~Mail~~Office~~Photos");
  EXPECT_EQ(client.Call("nqcGetListOfBackups", "alice~~2", true), "1~~2~~Mail~~Office");
  EXPECT_EQ(client.Call("nqcGetListOfBackups", "nobody~~2", true).substr(0, 1), "0");
  EXPECT_EQ(client.Call("nqcGetAllConfigsForABackup", "Office", true), "1~~9~~Notebooks");

  std::string folder;
  {
    // Alice's folder on disk comes from her stored record, read in a transaction of its own and
    // committed before any request reaches the server.
    Transaction tx(server.server().store());
    std::optional<UserRecord> alice = LoadUser(tx, "alice");
    ASSERT_TRUE(alice.has_value());
    folder = UserFolder(server.server(), *alice);
    tx.Commit();
  }
  // The first folder under the user's folder stands for the drive: C:\Docs\report.doc is kept as
  // C/Docs/report.doc.
  fs::create_directories(folder + "/C/Docs");
  fs::create_directories(folder + "/D");
  std::ofstream(folder + "/C/Docs/report.doc") << "one";
  std::ofstream(folder + "/D/report.doc") << "two";
  std::ofstream(folder + "/C/Docs/notes.txt") << "three";

  std::vector<std::string> revisions =
      Fields(client.Call("nqcGetRevisions", "C:\\Docs\\report.doc~~alice~~10", true));
  ASSERT_EQ(revisions.size(), 4u);
  EXPECT_EQ(revisions[1], "2");
  EXPECT_EQ(revisions[2].size(), 15u);  // "ddmmyyyy hhmmss"

  // Refused because no nqcGetBackedUpFiles has gathered a list for this connection yet.
  ASSERT_EQ(client.Call("nqcWriteFileListForRestore", "restore.lst~~0", true).substr(0, 1), "0");
  // "*.DOC" matches report.doc under C but not notes.txt, so the list written below holds that one
  // file only.
  ASSERT_EQ(client.Call("nqcGetBackedUpFiles", "alice~~Office~~C~~*.DOC~~0", true), "1");
  // A file whose name the writer might have taken for its own side file stays.
  std::ofstream(server.server().files_dir() + "/restore.lst.tmp") << "mine";
  ASSERT_EQ(client.Call("nqcWriteFileListForRestore", "restore.lst~~0", true), "1");
  EXPECT_EQ(ReadFile(server.server().files_dir() + "/restore.lst.tmp"), "mine");
  std::ifstream list(server.server().files_dir() + "/restore.lst");
  std::string content((std::istreambuf_iterator<char>(list)), {});
  // Each entry ends with CRLF and starts with the drive folder "C" with no colon.
  EXPECT_EQ(content, "C\\Docs\\report.doc\r\n");
  EXPECT_EQ(client.Call("nqcWriteFileListForRestore", "..\\escape.lst~~0", true).substr(0, 1), "0");
  EXPECT_EQ(client.Call("nqcGetBackedUpFiles", "alice~~Office~~..\\..~~*~~0", true).substr(0, 1),
            "0");

  // Removing Mail from Notebooks takes it off alice's list, since her sets come from that
  // configuration.
  EXPECT_EQ(client.Call("nqcCaptureProfileRemove", "Notebooks~~Mail", true), "1");
  EXPECT_EQ(client.Call("nqcGetListOfBackups", "alice~~5", true), "1~~2~~Office~~Photos");
}

}  // namespace
}  // namespace qorv::server::testing
