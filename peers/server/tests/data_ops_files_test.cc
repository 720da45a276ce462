// File names from clients stay inside the data folder: every function that takes one
// refuses "..", absolute paths, drive letters and links that lead out, and leaves the
// files outside untouched. Also the file operations, data moves and exports, and the
// server's answers about its own computer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a server, a logged-in client, the user alice with two files, a canary file just
// outside the data folder and two folder links that lead to it.
class FilesOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
    ASSERT_EQ(client_.AddUser("alice"), "1");
    data_ = server_.data_dir();
    // outside_ sits beside the data folder, so "..\outside" taken from the data folder reaches it.
    outside_ = fs::path(data_).parent_path() / "outside";
    WriteFile(outside_ / "canary.txt", "keep me");
    WriteFile(data_ / "Users/alice/docs/a.txt", "alpha");
    WriteFile(data_ / "Users/alice/docs/b.txt", "beta");
    // Links out of the data folder and out of its transferred files' folder.
    fs::create_directory_symlink(outside_, data_ / "link");
    // The Files folder has to exist before a link can be made inside it.
    fs::create_directories(data_ / "Files");
    fs::create_directory_symlink(outside_, data_ / "Files/link");
  }
  // Long operations refused before they start answer with a failure reply, not "1".
  std::string FirstReply(const std::string& function, const std::string& fields) {
    return client_.Call(function, fields);
  }
  TestServer server_;
  TestClient client_;
  fs::path data_, outside_;
};

// Each of the 12 calls below is tried with each of the 10 names, 120 requests in all, and every
// one must be refused.
TEST_F(FilesOpsTest, EveryClientPathThatLeavesTheDataFolderIsRefused) {
  // Covers parent steps with either separator, parent steps that first go down, a root with either
  // separator, a drive letter with and without a backslash, a link that leads out, a colon suffix
  // on a name and a control character.
  const std::vector<std::string> escapes = {"..\\outside\\canary.txt",
                                            "../outside/canary.txt",
                                            "a\\..\\..\\outside\\canary.txt",
                                            "/etc/passwd",
                                            "\\etc\\passwd",
                                            "C:\\outside\\canary.txt",
                                            "c:canary.txt",
                                            "link\\canary.txt",
                                            "Users\\alice\\a.txt:stream",
                                            std::string("bad\x01name")};
  // Each pattern holds one '%' that takes the tried name; the two renames put it first as the
  // source and then as the target.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"nqsDeleteFile", "%"},
      {"nqsRenameFile", "%~~renamed.txt"},
      {"nqsRenameFile", "Users\\alice\\docs\\a.txt~~%"},
      {"nqsGetSubDirs", "%~~0~~0"},
      {"nqsGetFolderPath", "%"},
      {"nqsHWDiskGetTotal", "%"},
      {"nqsMoveUserData", "alice~~%"},
      {"nqsExportData", "alice~~%"},
      {"nqsExportUser", "alice~~%~~0"},
      {"nqsImportUser", "%~~~~0"},
      {"nqsRestoreMigratedFiles", "%"},
      {"nqsCopyConfigFromServer", "Default~~%~~1~~0"},
  };
  for (const auto& [function, pattern] : calls) {
    for (const std::string& path : escapes) {
      std::string fields = pattern;
      // Only the first '%' is replaced, which is enough because each pattern has exactly one.
      fields.replace(fields.find('%'), 1, path);
      std::string reply = FirstReply(function, fields);
      // Long operations must fail with "0~~" at once instead of answering "1" and sending progress
      // frames.
      EXPECT_TRUE(reply.starts_with("0~~")) << function << " " << fields << ": " << reply;
    }
  }
  // Outside must still hold exactly one entry, the canary with its contents, so no call wrote,
  // renamed or deleted anything there.
  EXPECT_EQ(ReadFile(outside_ / "canary.txt"), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadFile(data_ / "Users/alice/docs/a.txt"), "alpha");
}

TEST_F(FilesOpsTest, DeleteAndRenameInsideTheDataFolder) {
  // Both names are relative to the data folder; backslashes are accepted here, forward slashes
  // below.
  EXPECT_EQ(client_.Call("nqsRenameFile", "Users\\alice\\docs\\a.txt~~Users\\alice\\docs\\c.txt"),
            "1");
  EXPECT_EQ(ReadFile(data_ / "Users/alice/docs/c.txt"), "alpha");
  // Renaming onto an existing file would lose it.
  EXPECT_TRUE(client_.Call("nqsRenameFile", "Users\\alice\\docs\\c.txt~~Users\\alice\\docs\\b.txt")
                  .starts_with("0~~"));
  EXPECT_EQ(client_.Call("nqsDeleteFile", "Users/alice/docs/c.txt"), "1");
  EXPECT_FALSE(fs::exists(data_ / "Users/alice/docs/c.txt"));
  // Deleting again is refused because the file is gone now.
  EXPECT_TRUE(client_.Call("nqsDeleteFile", "Users\\alice\\docs\\c.txt").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsDeleteFile", "Users\\alice\\docs").starts_with("0~~"))
      << "folders are not deleted";
  // The database itself is out of reach.
  std::string database = fs::path(server_.server().store().path()).filename().string();
  EXPECT_TRUE(client_.Call("nqsDeleteFile", database).starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsRenameFile", database + "~~x.db").starts_with("0~~"));
  EXPECT_TRUE(fs::exists(server_.server().store().path()));
}

// Answers "0" to every progress message until the operation ends.
std::string Follow(TestClient& client) {
  for (int guard = 0; guard < 1000; ++guard) {
    std::string message;
    if (!client.ReadFrame(message)) return "<closed>";
    if (!message.starts_with("DisplayProc~~")) return message;
    client.SendFrame("0");
  }
  return "<endless>";
}

TEST_F(FilesOpsTest, MovedDataFollowsTheUser) {
  // A long operation answers "1" first and then sends progress frames until its final frame.
  ASSERT_EQ(client_.Call("nqsMoveUserData", "alice~~Archive\\alice"), "1");
  EXPECT_EQ(Follow(client_), "quit");
  EXPECT_EQ(ReadFile(data_ / "Archive/alice/docs/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(data_ / "Users/alice"));
  // The new folder is reported with backslashes.
  EXPECT_EQ(client_.Call("nqsGetNextDataFolders", "200"), "1~~-1~~Archive\\alice");
  // A target that holds files already, or overlaps the user's folder, is refused.
  WriteFile(data_ / "Full/x.txt", "x");
  // A target folder that already holds a file is refused, and so are a folder inside the user's
  // own data and a folder that contains it.
  EXPECT_TRUE(client_.Call("nqsMoveUserData", "alice~~Full").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsMoveUserData", "alice~~Archive\\alice\\inner").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsMoveUserData", "alice~~Archive").starts_with("0~~"));
}

// Export copies the data: the file shows up at the target and stays in the user's folder.
TEST_F(FilesOpsTest, ExportedDataIsACopy) {
  ASSERT_EQ(client_.Call("nqsExportData", "alice~~Export\\alice"), "1");
  EXPECT_EQ(Follow(client_), "quit");
  EXPECT_EQ(ReadFile(data_ / "Export/alice/docs/b.txt"), "beta");
  EXPECT_EQ(ReadFile(data_ / "Users/alice/docs/b.txt"), "beta");
  // Exporting the data of a user that does not exist is refused.
  EXPECT_TRUE(client_.Call("nqsExportData", "nobody~~Export\\x").starts_with("0~~"));
}

// A user keeps its data across a rename, and a new user of the old name does not get it.
TEST_F(FilesOpsTest, RenamedUserKeepsItsData) {
  ASSERT_EQ(client_.Call("nqsRenameUser", "alice~~Alicia"), "1");
  ASSERT_EQ(client_.Call("nqsExportData", "Alicia~~Out\\alicia"), "1");
  EXPECT_EQ(Follow(client_), "quit");
  EXPECT_EQ(ReadFile(data_ / "Out/alicia/docs/a.txt"), "alpha");

  ASSERT_EQ(client_.AddUser("alice", "My Organization", 18), "1");
  ASSERT_EQ(client_.Call("nqsExportData", "alice~~Out\\alice"), "1");
  EXPECT_EQ(Follow(client_), "quit");
  // The new alice exports no docs folder, so the renamed user's data did not pass to the old name.
  EXPECT_FALSE(fs::exists(data_ / "Out/alice/docs"));

  // A name whose folder holds data already is refused: the two would mix.
  WriteFile(data_ / "Users/Old/x.txt", "x");
  // Refused because Users/Old already holds a file; the user keeps its name and its data stays
  // where it was.
  EXPECT_TRUE(client_.Call("nqsRenameUser", "Alicia~~Old").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsGetUserInfo", "Alicia").starts_with("1~~"));
  EXPECT_EQ(ReadFile(data_ / "Users/Alicia/docs/a.txt"), "alpha");
}

// A deleted user's data is kept aside; a new user of the same name starts empty.
TEST_F(FilesOpsTest, DeletedUsersDataIsKeptButNotHandedOn) {
  // Lists the folders in Users whose names start with the user's name and ".deleted-", where a
  // deleted user's data is set aside.
  auto aside = [&](const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(data_ / "Users")) {
      std::string folder = entry.path().filename().string();
      if (folder.starts_with(name + ".deleted-")) found.push_back(folder);
    }
    return found;
  };
  ASSERT_EQ(client_.Call("nqsDeleteUser", "alice"), "1");
  ASSERT_EQ(aside("alice").size(), 1u);
  EXPECT_EQ(ReadFile(data_ / "Users" / aside("alice")[0] / "docs/a.txt"), "alpha");
  ASSERT_EQ(client_.AddUser("alice"), "1");
  ASSERT_EQ(client_.Call("nqsExportData", "alice~~Out\\alice"), "1");
  EXPECT_EQ(Follow(client_), "quit");
  // The new alice has no docs folder, so the data set aside was not handed to her.
  EXPECT_FALSE(fs::exists(data_ / "Out/alice/docs"));

  // All users at once, a second time for alice: each deletion keeps its own folder.
  WriteFile(data_ / "Users/alice/new.txt", "new");
  ASSERT_EQ(client_.AddUser("bob"), "1");
  WriteFile(data_ / "Users/bob/b.txt", "bob");
  ASSERT_EQ(client_.Call("nqsDeleteAllUsers"), "1");
  // Deleting alice a second time adds a second folder beside the first, so the earlier one is not
  // overwritten.
  EXPECT_EQ(aside("alice").size(), 2u);
  EXPECT_EQ(aside("bob").size(), 1u);
  EXPECT_FALSE(fs::exists(data_ / "Users/alice"));
  EXPECT_FALSE(fs::exists(data_ / "Users/bob"));
}

// Files under Migrated/<path> are copied back into <path>; a file that exists there already keeps
// its current contents.
TEST_F(FilesOpsTest, MigratedFilesComeBackWithoutReplacingNewerOnes) {
  WriteFile(data_ / "Migrated/Users/alice/old/x.txt", "migrated x");
  WriteFile(data_ / "Migrated/Users/alice/docs/a.txt", "migrated a");
  EXPECT_EQ(client_.Call("nqsRestoreMigratedFiles", "Users\\alice"), "1");
  EXPECT_EQ(ReadFile(data_ / "Users/alice/old/x.txt"), "migrated x");
  EXPECT_EQ(ReadFile(data_ / "Users/alice/docs/a.txt"), "alpha");
  // Refused because there is no Migrated folder for this path.
  EXPECT_TRUE(client_.Call("nqsRestoreMigratedFiles", "Users\\bob").starts_with("0~~"));
}

TEST_F(FilesOpsTest, ServerComputerAnswers) {
  fs::create_directories(data_ / "Users/alice/zeta");
  // The arguments after the folder give a start and a count: (0, 0) gives both names joined by "|"
  // with a count of 2, (1, 5) starts after docs, and (0, 1) stops after one name.
  EXPECT_EQ(client_.Call("nqsGetSubDirs", "Users\\alice~~0~~0"), "1~~docs|zeta~~2");
  EXPECT_EQ(client_.Call("nqsGetSubDirs", "Users\\alice~~1~~5"), "1~~zeta~~1");
  EXPECT_EQ(client_.Call("nqsGetSubDirs", server_.data_dir() + "/Users/alice~~0~~1"), "1~~docs~~1")
      << "the server's own path of its data folder is accepted";
  // The "." step and the trailing slash are removed, and the answer uses backslashes.
  EXPECT_EQ(client_.Call("nqsGetFolderPath", "Users/./alice/"), "1~~Users\\alice");
  EXPECT_TRUE(client_.Call("nqsGetFolderPath", "Users\\nobody").starts_with("0~~"));
  std::vector<std::string> desktop = Fields(client_.Call("nqsGetDesktopFolders"));
  ASSERT_EQ(desktop.size(), 2u);
  EXPECT_NE(desktop[1].find("Users"), std::string::npos);

  std::vector<std::string> total = Fields(client_.Call("nqsHWDiskGetTotal", "", true));
  std::vector<std::string> free = Fields(client_.Call("nqsHWDiskGetFree", "C:\\"));
  ASSERT_EQ(total.size(), 3u);
  ASSERT_EQ(free.size(), 3u);
  // Disk sizes come as two fields, the high and the low 32 bits; "1~~2~~0", for example, would
  // give 2 << 32 = 8589934592 bytes.
  uint64_t totalBytes = (std::stoull(total[1]) << 32) | std::stoull(total[2]);
  uint64_t freeBytes = (std::stoull(free[1]) << 32) | std::stoull(free[2]);
  EXPECT_GT(totalBytes, 0u);
  EXPECT_LE(freeBytes, totalBytes);

  std::vector<std::string> drives = Fields(client_.Call("nqsGetLogicalDriveStrings", "64"));
  ASSERT_EQ(drives.size(), 2u);
  // "64" is the most the answer may take, and the drive list stays under it; a limit of 0 is
  // refused.
  EXPECT_LT(drives[1].size(), 64u);
  EXPECT_TRUE(client_.Call("nqsGetLogicalDriveStrings", "0").starts_with("0~~"));
  std::vector<std::string> domain = Fields(client_.Call("nqsIsServerMemberOfDomain"));
  ASSERT_EQ(domain.size(), 3u);
  // The flag is "1" exactly when a domain name was returned.
  EXPECT_EQ(domain[2], domain[1].empty() ? "0" : "1");
  EXPECT_EQ(Fields(client_.Call("nqsGetServerDBPathName"))[0], "1");
  std::vector<std::string> install = Fields(client_.Call("nqsGetInstallDir"));
  ASSERT_EQ(install.size(), 2u);
  EXPECT_TRUE(install[1].ends_with("\\"));
}

TEST_F(FilesOpsTest, ConfigurationNames) {
  EXPECT_EQ(client_.Call("nqsGetNextConfigFileName"), "1~~Config1.cfg~~1");
  EXPECT_TRUE(client_.Call("nqsSetDefaultConfigName", "Missing").starts_with("0~~"));
  std::vector<std::string> set = Fields(client_.Call("nqsSetDefaultConfigName", "Default"));
  ASSERT_EQ(set.size(), 2u);
  EXPECT_TRUE(set[1].ends_with("\\Default.cfg")) << set[1];
  std::vector<std::string> db = Fields(client_.Call("nqsGetNameOfUserDB", "alice"));
  ASSERT_EQ(db.size(), 2u);
  EXPECT_TRUE(db[1].ends_with("\\Users\\alice\\user.cdb")) << db[1];
}

// The rows of a configuration's values and save sets, as text, for comparing copies.
std::string ConfigurationRows(Store& store, const std::string& name) {
  Transaction tx(store);
  std::string rows;
  for (const char* sql :
       {"SELECT grp || '/' || pos || '=' || value FROM client_config_values WHERE configuration = ?"
        " ORDER BY grp, pos",
        "SELECT name || '/' || type || '/' || m1 || '/' || m10 FROM client_save_sets"
        " WHERE configuration = ? ORDER BY name",
        "SELECT save_set || '/' || list || '/' || pos || '/' || f1 || '/' || f5"
        " FROM client_save_set_entries WHERE configuration = ? ORDER BY save_set, list, pos"}) {
    Statement read = tx.Prepare(sql);
    read.Bind(name);
    while (read.Step()) rows += read.Text(0) + "\n";
  }
  tx.Commit();
  return rows;
}

TEST_F(FilesOpsTest, ConfigurationsAndBackupSetsCopiedThroughFiles) {
  {
    Transaction tx(server_.server().store());
    tx.Exec("INSERT INTO client_config_values VALUES ('Default', 'schedules', 0, '7')");
    // The tab, backslash and newline check that a copy through a file carries such values
    // unchanged.
    tx.Exec("INSERT INTO client_config_values VALUES ('Default', 'protocols', 1, 'a\tb\\c\nd')");
    tx.Exec(
        "INSERT INTO client_save_sets(configuration, name, type, m1, m10)"
        " VALUES ('Default', 'Documents', 2, 5, 9)");
    tx.Exec(
        "INSERT INTO client_save_set_entries(configuration, save_set, list, pos, f1, f5)"
        " VALUES ('Default', 'Documents', 'files_paths', 0, 'C:\\Docs', 'x')");
    tx.Commit();
  }
  std::string original = ConfigurationRows(server_.server().store(), "Default");
  ASSERT_FALSE(original.empty());

  // The third field lets an existing file be replaced, as the refused call with "0" below shows.
  EXPECT_EQ(client_.Call("nqsCopyConfigFromServer", "Default~~cfg\\Default.qcp~~1~~1"), "1");
  EXPECT_TRUE(fs::exists(data_ / "Files/cfg/Default.qcp"));
  EXPECT_TRUE(
      client_.Call("nqsCopyConfigFromServer", "Default~~cfg\\Default.qcp~~0~~1").starts_with("0~~"))
      << "an existing file is replaced only when asked";
  // Files beside it, whatever their names, are not taken for scratch space.
  WriteFile(data_ / "Files/cfg/Default.qcp.writing", "mine");
  EXPECT_EQ(client_.Call("nqsCopyConfigFromServer", "Default~~cfg\\Default.qcp~~1~~1"), "1");
  EXPECT_EQ(ReadFile(data_ / "Files/cfg/Default.qcp.writing"), "mine");
  // Exactly two entries: the copied file and the side file, so nothing else was left behind in the
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_ / "Files/cfg"), fs::directory_iterator()),
            2);
  EXPECT_EQ(client_.Call("nqsCopyConfigToServer", "Office~~cfg\\Default.qcp~~0~~0"), "1");
  // The whole configuration arrives under the new name Office with the same rows as Default.
  EXPECT_EQ(ConfigurationRows(server_.server().store(), "Office"), original);
  EXPECT_TRUE(
      client_.Call("nqsCopyConfigToServer", "Office~~cfg\\Default.qcp~~0~~0").starts_with("0~~"))
      << "an existing configuration is replaced only when asked";
  EXPECT_EQ(client_.Call("nqsCopyConfigToServer", "Office~~cfg\\Default.qcp~~1~~0"), "1");
  EXPECT_EQ(ConfigurationRows(server_.server().store(), "Office"), original);

  // One backup set alone, into another configuration under a new name.
  EXPECT_TRUE(client_.Call("nqsCopyBSFromServer", "Documents~~set.qcp~~0~~0").starts_with("0~~"))
      << "the set is in two configurations now";
  // "Default\\Documents" names the set together with its configuration, so it is no longer
  // ambiguous.
  EXPECT_EQ(client_.Call("nqsCopyBSFromServer", "Default\\Documents~~set.qcp~~0~~0"), "1");
  EXPECT_EQ(client_.Call("nqsCopyBSToServer", "Office\\Papers~~set.qcp~~0~~0"), "1");
  std::string office = ConfigurationRows(server_.server().store(), "Office");
  // "Papers/2/5/9" is the copied set's type, m1 and m10 under its new name.
  EXPECT_NE(office.find("Papers/2/5/9"), std::string::npos) << office;
  EXPECT_NE(office.find("Papers/files_paths/0/C:\\Docs/x"), std::string::npos) << office;
  // Refused because the target gives no configuration for the set.
  EXPECT_TRUE(client_.Call("nqsCopyBSToServer", "Nowhere~~set.qcp~~0~~0").starts_with("0~~"));
  EXPECT_TRUE(client_.Call("nqsCopyBSFromServer", "Default\\None~~x.qcp~~0~~0").starts_with("0~~"));

  // A file far larger than any copy is refused before it is read.
  WriteFile(data_ / "Files/cfg/huge.qcp", "");
  // 64 MiB plus one byte; the exact reply shows the size is checked before any reading.
  fs::resize_file(data_ / "Files/cfg/huge.qcp", (uintmax_t{64} << 20) + 1);
  EXPECT_EQ(client_.Call("nqsCopyConfigToServer", "Big~~cfg\\huge.qcp~~1~~0"),
            "0~~The file cfg\\huge.qcp is too large for a configuration copy");
}

}  // namespace
}  // namespace qorv::server::testing
