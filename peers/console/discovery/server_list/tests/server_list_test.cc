// The server list outside the plug-in: entries added as the new-server page adds
// them, and ".reg" files imported only when they keep to the list.
#include "peers/console/discovery/server_list/server_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "peers/console/discovery/server_list/server_list_import.h"
#include "platform/file_util.h"
#include "platform/reg_format.h"
#include "platform/registry.h"
#include "tests/support/temp_prefix.h"

namespace serverlist {
namespace {

using platform::RegRoot;

// Each test runs only when prefix_ reports ok. The helpers write and read the current-user hive
// through the platform registry calls, and they write test files under prefix_.path().
class ServerListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(prefix_.ok()); }

  // Writes only "Server" and, when given, "Port", so reads of these entries see the default port
  // and an empty comment. A failed ASSERT here returns from this helper only.
  void Put(const std::string& subkey, const std::string& server, const char* port = nullptr) {
    std::string key = std::string(kServerListKey) + "\\" + subkey;
    ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Server", server), 0);
    if (port) {
      ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Port", port), 0);
    }
  }
  // Ignores the read status and returns whatever the read left in text.
  std::string Value(const std::string& subkey, const char* name) {
    std::string text;
    platform::RegGetString(RegRoot::kCurrentUser, std::string(kServerListKey) + "\\" + subkey,
                           name, text);
    return text;
  }
  // Binary mode writes the bytes as given, so byte-order marks and 8-bit names reach the file
  // unchanged.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (prefix_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The raw hive file, compared byte for byte before and after each refused import.
  std::string Hive() {
    std::string text;
    platform::ReadWholeFile(platform::HivePath(RegRoot::kCurrentUser), text);
    return text;
  }

  qorv::testing::TempPrefix prefix_{"server_list"};
};

// One section of the list key for subkey, with the given value lines.
std::string Section(const std::string& subkey, const std::string& values) {
  return "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\" + subkey +
         "]\n" + values + "\n";
}
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// Server1 "alpha" and Server3 "GAMMA" are listed. "srv1" becomes SRV1 in free Server2 with port
// 1900, "Gamma" matches GAMMA, "SRV1" matches the entry just added, "  " trims to empty, and
// "delta" gets Server4 because Servers 1 to 3 are taken.
TEST_F(ServerListTest, AddsAsTheNewServerPage) {
  Put("Server1", "alpha");
  Put("Server3", "GAMMA", "2000");
  std::vector<AddResult> results;
  std::string error;
  ASSERT_TRUE(AddServers({{"srv1", "", "first"}, {"Gamma", "1900", ""}, {"SRV1", "1901", ""},
                          {"  ", "1900", ""}, {"delta", "1902", ""}},
                         results, error))
      << error;
  ASSERT_EQ(results.size(), 5u);
  // Upper case, the first free number, an empty port as 1900.
  EXPECT_EQ(results[0].outcome, AddResult::Outcome::kAdded);
  EXPECT_EQ(results[0].subkey, "Server2");
  EXPECT_EQ(Value("Server2", "Server"), "SRV1");
  EXPECT_EQ(Value("Server2", "Port"), "1900");
  EXPECT_EQ(Value("Server2", "Comment"), "first");
  // A listed name in another case, and a name this call added already, stay as they are.
  EXPECT_EQ(results[1].outcome, AddResult::Outcome::kAlreadyListed);
  EXPECT_EQ(Value("Server3", "Server"), "GAMMA");
  EXPECT_EQ(Value("Server3", "Port"), "2000");
  EXPECT_EQ(results[2].outcome, AddResult::Outcome::kAlreadyListed);
  EXPECT_EQ(results[3].outcome, AddResult::Outcome::kNoName);
  EXPECT_EQ(results[4].subkey, "Server4");
  ASSERT_EQ(ReadServerList().size(), 4u);
  // The test expects the new Server4 entry to come last in subkey order.
  EXPECT_EQ(ReadServerList()[3].port, "1902");
}

// The "Odd" subkey has no "Server" and is left out; Server1 has no "Port" and reads as 1900.
TEST_F(ServerListTest, ReadsTheListAsThePluginDoes) {
  Put("Server1", "alpha");
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, std::string(kServerListKey) + "\\Odd",
                                   "Comment", "no server here"),
            0);
  std::vector<ServerEntry> list = ReadServerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].server, "alpha");
  EXPECT_EQ(list[0].port, "1900");
  EXPECT_EQ(list[0].comment, "");
}

// The subkeys named in the file only group values; each new name goes to a free subkey and never
// overwrites one. So "newhost" becomes NEWHOST under Server3, "bravo" matches Bravo, whose port
// 1777 stays, and the file's Server3 has no name.
TEST_F(ServerListTest, ImportsADiscoveryFileLikeTheNewServerPage) {
  Put("Server1", "OLDHOST", "1900");
  Put("Server2", "Bravo", "1777");
  // As the command-line discovery writes it: numbered from 1, names as found.
  std::string path = Write("servers.reg", kHeader +
                                              Section("Server1", "\"Server\"=\"newhost\"\n\"Port\"=\"1900\"\n\"Comment\"=\"\"\n") +
                                              Section("Server2", "\"Server\"=\"bravo\"\n\"Port\"=\"1900\"\n\"Comment\"=\"\"\n") +
                                              Section("Server3", "\"Comment\"=\"no name\"\n"));
  std::string report;
  ASSERT_TRUE(ImportServerListFile(path, report)) << report;
  EXPECT_EQ(report,
            "Added NEWHOST (port 1900) as Server3.\n"
            "BRAVO is in the server list already; its entry is left as it is.\n"
            "An entry without a server name was left out.\n"
            "1 server added to the server list from " + path + ".\n");
  EXPECT_EQ(Value("Server1", "Server"), "OLDHOST");
  EXPECT_EQ(Value("Server2", "Server"), "Bravo");
  EXPECT_EQ(Value("Server2", "Port"), "1777");
  EXPECT_EQ(Value("Server3", "Server"), "NEWHOST");
  EXPECT_EQ(ReadServerList().size(), 3u);
}

// The file's subkeys "A" and "B" are not used as written; each name gets the next free subkey, and
// reading the list back gives the two names in the order they were added.
TEST_F(ServerListTest, ImportsUtf16AndCodePageFiles) {
  std::string text = kHeader + Section("A", "\"Server\"=\"wide\"\n");
  std::string path = Write("wide.reg", "\xFF\xFE" + platform::Utf8ToUtf16Le(text));
  std::string report;
  ASSERT_TRUE(ImportServerListFile(path, report)) << report;
  // An 8-bit name in the system code page (1252 here): e with an acute accent.
  path = Write("ansi.reg", kHeader + Section("B", "\"Server\"=\"caf\xE9\"\n"));
  ASSERT_TRUE(ImportServerListFile(path, report)) << report;
  std::vector<ServerEntry> list = ReadServerList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].server, "WIDE");
  // The code-page byte E9 arrives as UTF-8 C3 A9, and upper-casing leaves it unchanged because it
  // is not ASCII.
  EXPECT_EQ(list[1].server, "CAF\xC3\xA9");
}

// Every case must fail, name its reason, say that nothing was imported, and leave the hive file
// unchanged. Most cases put a valid section first, so the refusal must also cover what came before
// it.
TEST_F(ServerListTest, RefusesAFileThatReachesBeyondTheListWhole) {
  const std::string good = Section("Server1", "\"Server\"=\"fine\"\n");
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"another key", kHeader + good + "[HKEY_CURRENT_USER\\Software\\Other]\n\"x\"=\"1\"\n",
       "it writes [HKEY_CURRENT_USER\\Software\\Other], which is not part of the console's server list"},
      {"the machine hive",
       kHeader + good + "[HKEY_LOCAL_MACHINE\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\X]\n",
       "which is not part of the console's server list"},
      {"a key below an entry",
       kHeader + good + Section("Server1\\Deeper", "\"Server\"=\"x\"\n"), "which is not part of"},
      {"a sibling of the list",
       kHeader + good + "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration]\n",
       "which is not part of"},
      {"a deleted key", kHeader + good + "[-HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server7]\n",
       "it deletes the key"},
      {"a deleted value", kHeader + good + Section("Server2", "\"Server\"=-\n"), "it deletes the value \"Server\""},
      {"values of the list key",
       kHeader + good + "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers]\n\"Server\"=\"x\"\n",
       "it sets values of the server list key itself"},
      {"a number for a name", kHeader + Section("Server2", "\"Server\"=dword:00000001\n"), "is not a text"},
      {"a port that is no number", kHeader + good + Section("Server2", "\"Server\"=\"b\"\n\"Port\"=\"19x0\"\n"),
       "the port \"19x0\" of Server2 is not a port number"},
      {"a port out of range", kHeader + Section("Server2", "\"Server\"=\"b\"\n\"Port\"=\"70000\"\n"),
       "is not a port number"},
      {"a control character in a name", kHeader + Section("Server2", "\"Server\"=\"a\tb\"\n"),
       "the server name of Server2 holds a control character"},
      {"an overlong name", kHeader + Section("Server2", "\"Server\"=\"" + std::string(256, 'a') + "\"\n"),
       "is longer than 255 characters"},
      {"no registry header", good, "is not a registry file"},
  };
  // An entry is written before the snapshot, so the comparison covers existing content as well.
  Put("Server9", "KEPT");
  const std::string before = Hive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write("crafted.reg", c.text);
    std::string report;
    EXPECT_FALSE(ImportServerListFile(path, report));
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    EXPECT_NE(report.find("nothing was imported."), std::string::npos) << report;
    EXPECT_EQ(Hive(), before);
  }
  std::string report;
  // A file that does not exist fails at the read, before any parsing.
  EXPECT_FALSE(ImportServerListFile((prefix_.path() / "missing.reg").string(), report));
  EXPECT_NE(report.find("Cannot read"), std::string::npos) << report;
}

}  // namespace
}  // namespace serverlist
