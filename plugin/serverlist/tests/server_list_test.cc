// The user's server list in the registry: reading order, saving in modes new and edit,
// removal, and the local server entry.
#include "plugin/serverlist/server_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "peers/console/host/host_services.h"
#include "platform/registry.h"
#include "tests/support/temp_prefix.h"

namespace {

using platform::RegRoot;

// Each test runs on a fresh registry prefix, checked in SetUp.
class ServerListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(prefix_.ok()); }

  // A subkey as another program may have written it; a null value is left out.
  static void Put(const std::string& subkey, const char* server, const char* port = nullptr,
                  const char* comment = nullptr) {
    // Writes the subkey directly below kServerListKey, as another program would, bypassing
    // SaveServerEntry.
    std::string key = std::string(kServerListKey) + "\\" + subkey;
    platform::RegCreateKey(RegRoot::kCurrentUser, key);
    if (server) platform::RegSetString(RegRoot::kCurrentUser, key, "Server", server);
    if (port) platform::RegSetString(RegRoot::kCurrentUser, key, "Port", port);
    if (comment) platform::RegSetString(RegRoot::kCurrentUser, key, "Comment", comment);
  }
  // Reads one value of one subkey directly, to see where SaveServerEntry put an entry.
  static std::string Value(const std::string& subkey, const char* name) {
    std::string value;
    platform::RegGetString(RegRoot::kCurrentUser, std::string(kServerListKey) + "\\" + subkey, name, value);
    return value;
  }
  // Entry names in ReadServerList's order.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const ServerEntry& entry : ReadServerList()) names.push_back(entry.name);
    return names;
  }

  qorv::testing::TempPrefix prefix_{"plugin_serverlist"};
};

// k3 has no "Server" value and is skipped, leaving three entries. Alpha comes first ignoring case;
// beta (k1) and BETA (k4) compare equal and keep registry order, so "first beta" precedes "second
// beta".
TEST_F(ServerListTest, OrderedByNameWithoutCaseEqualNamesKeepRegistryOrder) {
  Put("k1", "beta", "1901", "first beta");
  Put("k2", "Alpha");
  Put("k3", "no server here");  // rewritten below without "Server"
  platform::RegDeleteValue(RegRoot::kCurrentUser, std::string(kServerListKey) + "\\k3", "Server");
  Put("k4", "BETA", "1902", "second beta");
  std::vector<ServerEntry> list = ReadServerList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "Alpha");
  // An entry without "Port" reads as 1900.
  EXPECT_EQ(list[0].port, 1900u);  // no "Port"
  EXPECT_EQ(list[0].comment, "");
  EXPECT_EQ(list[1].comment, "first beta");
  EXPECT_EQ(list[2].comment, "second beta");
  EXPECT_EQ(list[2].port, 1902u);
}

// Server1 and Server3 are taken, so the new entry goes to Server2; the name is upper-cased in
// place.
TEST_F(ServerListTest, NewEntryIsUpperCaseOnceAndTakesTheFirstFreeNumber) {
  Put("Server1", "ONE");
  Put("Server3", "THREE");
  std::string name = "srv1";
  EXPECT_TRUE(SaveServerEntry(name, "1905", "lab", ServerSaveMode::kNew));
  EXPECT_EQ(name, "SRV1");
  EXPECT_EQ(Value("Server2", "Server"), "SRV1");
  EXPECT_EQ(Value("Server2", "Port"), "1905");
  EXPECT_EQ(Value("Server2", "Comment"), "lab");

  name = "Srv1";
  // "Srv1" equals SRV1 ignoring case, so a new entry is refused: the stored port stays and no
  // fourth subkey appears.
  EXPECT_FALSE(SaveServerEntry(name, "1999", "again", ServerSaveMode::kNew));
  EXPECT_EQ(Value("Server2", "Port"), "1905");
  EXPECT_EQ(platform::RegSubKeys(RegRoot::kCurrentUser, kServerListKey).size(), 3u);

  name = "srv1";
  // Edit mode finds the entry by name ignoring case and rewrites port and comment in the same
  // subkey.
  EXPECT_TRUE(SaveServerEntry(name, "1999", "moved", ServerSaveMode::kEdit));
  EXPECT_EQ(Value("Server2", "Port"), "1999");
  EXPECT_EQ(Value("Server2", "Comment"), "moved");

  name = "srv9";
  // An empty port is refused and the name is cleared, and nothing is stored.
  EXPECT_FALSE(SaveServerEntry(name, "", "", ServerSaveMode::kNew));
  EXPECT_EQ(name, "");
  // Sorted by name: ONE, SRV1, THREE.
  EXPECT_EQ(Names(), (std::vector<std::string>{"ONE", "SRV1", "THREE"}));
}

// Subkey names are the registry's, which compares them without case: a subkey another
// program named "server1" is taken, so the new entry goes to Server2 and ONE stays.
TEST_F(ServerListTest, NewEntryDoesNotTakeASubkeyNamedInAnotherCase) {
  Put("server1", "ONE");
  std::string name = "two";
  // The registry treats "server1" as Server1, so Server2 is the first free number.
  EXPECT_TRUE(SaveServerEntry(name, "1900", "", ServerSaveMode::kNew));
  EXPECT_EQ(Value("Server2", "Server"), "TWO");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ONE", "TWO"}));
}

// Removal matches host and port exactly.
TEST_F(ServerListTest, RemovalNeedsHostAndPortAndForgetsThePassword) {
  Put("Server1", "SRV1", "1900");
  Put("Server2", "SRV2", "1901");
  // A stored password for SRV2 in the profile section "CALVARA_STG".
  OstrelWriteProfileString("CALVARA_STG", StoredPasswordKey("SRV2"), "ABCDEF");
  EXPECT_FALSE(RemoveServerEntry("SRV2", 1900));
  EXPECT_FALSE(RemoveServerEntry("srv2", 1901));  // the host is compared exactly
  EXPECT_TRUE(RemoveServerEntry("SRV2", 1901));
  EXPECT_EQ(Names(), (std::vector<std::string>{"SRV1"}));
  // Reads as empty rather than the "unset" default, so the password key is kept with its text
  // emptied.
  EXPECT_EQ(OstrelGetProfileString("CALVARA_STG", StoredPasswordKey("SRV2"), "unset"), "");
}

// AddLocalServer takes ServerName and InstallDir from the machine key and the port from
// hrwserver.ini in the folder above InstallDir (server/bin gives server/hrwserver.ini).
TEST_F(ServerListTest, LocalServerComesFromTheMachineKeyAndItsIniFile) {
  const char* key = "Software\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";
  std::filesystem::path install = prefix_.path() / "server" / "bin";
  std::filesystem::create_directories(install);
  platform::RegSetString(RegRoot::kLocalMachine, key, "ServerName", "backup01");
  AddLocalServer();  // no install folder yet: nothing
  EXPECT_TRUE(Names().empty());

  platform::RegSetString(RegRoot::kLocalMachine, key, "InstallDir", install.string());
  AddLocalServer();  // no ini file: nothing
  EXPECT_TRUE(Names().empty());

  std::ofstream(prefix_.path() / "server" / "hrwserver.ini") << "[HRWSERVER]\nPort=2100\n";
  // Called twice, it still leaves one entry.
  AddLocalServer();
  AddLocalServer();
  std::vector<ServerEntry> list = ReadServerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "backup01");  // kept as the machine names it
  // The port comes from Port in the ini's [HRWSERVER] section.
  EXPECT_EQ(list[0].port, 2100u);
}

}  // namespace
