// "Server Configuration" inside the host with the plug-in, against a QorvServer with
// sample data: its children, their rows, and commands whose changes a second
// connection reads.
#include "plugin/serverconfig/server_config_nodes.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/connections/dlg_option_modify.h"
#include "peers/console/dialogs/connections/dlg_server_connections.h"
#include "peers/console/host/property_sheet.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "platform/registry.h"
#include "plugin/serverconfig/data_options_pages.h"
#include "plugin/testsupport/sample_server.h"

namespace plugin_test {
namespace {

using Script = OstrelScriptedFrontend;

// Each test starts with "Server Configuration" added under the host's root and owned by the
// fixture's context, so that the paths the helpers below build resolve through host.Node and
// host.ListColumn.
class ServerConfigTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    // A fatal failure in the base setup leaves no host or context to attach the node to, so setup
    // stops there.
    if (HasFatalFailure()) return;
    auto node = std::make_unique<CServerConfigurationEnumTI>();
    node->SetOwner(context.get());
    // AddChild takes ownership and returns the stored node; the cast back is sound because the
    // node just added is a CServerConfigurationEnumTI.
    config = static_cast<CServerConfigurationEnumTI*>(host.Root()->AddChild(std::move(node)));
    config->Initialize(host.Root(), "Server Configuration");
  }

  // The child of "Server Configuration" named `name` (its children are built).
  COstrelTreeListItem* Child(const std::string& name) {
    return host.Node("Server Configuration/" + name);
  }
  std::vector<std::string> Column(const std::string& path, int column) {
    // An empty path reads the list of "Server Configuration" itself, so Column("", 1) gives the
    // six child names; any other path reads that child's list.
    return host.ListColumn("Server Configuration" + (path.empty() ? "" : "/" + path), column);
  }
  int Run(const std::string& path, int command) {
    int result = host.Run("Server Configuration/" + path, command);
    // Settling after the command lets later reads see the state the command leaves behind.
    host.Settle();
    return result;
  }
  static void SetSwitch(const char* name, const char* value) {
    // Writes a named switch as a string under the current user's configuration key, which the node
    // reads when it decides whether a command is offered.
    platform::RegSetString(platform::RegRoot::kCurrentUser,
                           "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration\\",
                           name, value);
  }

  CServerConfigurationEnumTI* config = nullptr;
};

TEST_F(ServerConfigTest, ChildrenInTheirOrderWithTheServersValues) {
  EXPECT_EQ(Column("", 1),
            (std::vector<std::string>{"General", "Connection Preferences", "Backup Drive",
                                      "Server Backup Options", "Server Restore Options",
                                      "Data Protection"}));
  // Backup Drive shows three rows: the first row's value is the location, and the third row's
  // value carries a size in " MB".
  std::vector<std::string> drive = Column("Backup Drive", 2);
  ASSERT_EQ(drive.size(), 3u);
  EXPECT_FALSE(drive[0].empty()) << "the location";
  EXPECT_NE(drive[2].find(" MB"), std::string::npos);
  EXPECT_EQ(Column("Server Backup Options", 1).size(), 2u) << "two of the four options";
  EXPECT_EQ(Column("General", 1).size(), 6u);

  // A restore path holding "<b>" checks that the HTML page escapes server values, so the page must
  // show "&lt;b&gt;" instead.
  ASSERT_EQ(server->SetRestoreOptions("C:\\Back<b>", 1), 1);
  htmlViewInfo* page = nullptr;
  ASSERT_EQ(Child("Server Restore Options")->GetHtmlViewInfo(page, 1), 1);
  bool escaped = false;
  for (const std::string& line : page->lines) escaped |= line.find("C:\\Back&lt;b&gt;") != std::string::npos;
  EXPECT_TRUE(escaped) << "a value from the server is never markup";
}

TEST_F(ServerConfigTest, ProtocolRowsAndCommandsReachTheServer) {
  SFCServerConnectionPreferences* prefs = server->GetServerConnectionPreferences();
  ASSERT_NE(prefs, nullptr);
  // Writes a TCP/IP entry at index GetNTCPIP() with ports 7000 to 7003 and saves it, so the tree
  // reads it as the last of the tcpip rows, shown as "7000 - 7003".
  ASSERT_EQ(prefs->SetTCPIPConnection(prefs->GetNTCPIP(), 1, "127.0.0.5", 7000, 7003, 4096), 1);
  ASSERT_EQ(prefs->Save(), 1);
  int tcpip = prefs->GetNTCPIP();
  int before = prefs->GetTCPIPEnabled();

  std::vector<std::string> ports = Column("Connection Preferences", 2);
  ASSERT_EQ(static_cast<int>(ports.size()), tcpip);
  EXPECT_EQ(ports.back(), "7000 - 7003");
  EXPECT_EQ(Run("Connection Preferences", kCmdToggleTcpIp), 1);
  // A second connection proves that the toggle reached the server and not only the tree, so the
  // enabled flag reads 1 - before.
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetServerConnectionPreferences()->GetTCPIPEnabled(), 1 - before);

  // Neither switch: no new folder; with "Folder" a folder is added through its dialog.
  int enable = 1, check = 0;
  // With no switch set, the new command on Connection Preferences is disabled.
  Child("Connection Preferences")->InitMenuInfo(kCmdNew, enable, check, 0);
  EXPECT_EQ(enable, 0);
  SetSwitch("Folder", "yes");
  // The scripted dialog types "Drop" into the path field and presses OK, so the list grows by one
  // row named with it.
  host.Frontend().Expect(Script::Dialog({{CDlgServerConnectionFileModify::kCtlPath, "Drop"}}, IDOK));
  EXPECT_EQ(Run("Connection Preferences", kCmdNew), 1);
  std::vector<std::string> rows = Column("Connection Preferences", 1);
  ASSERT_EQ(static_cast<int>(rows.size()), tcpip + 1);
  EXPECT_NE(rows.back().find("Drop"), std::string::npos) << rows.back();

  // The row of one address opens its dialog on that address.
  std::string tcpRow = "Connection Preferences/" + rows[static_cast<size_t>(tcpip - 1)];
  host.Frontend().Expect(
      Script::Dialog({{CDlgServerConnectionTCPIPModify::kCtlLastPort, "7009"}}, IDOK));
  EXPECT_EQ(Run(tcpRow, kCmdProperties), 1);
  EXPECT_EQ(Column("Connection Preferences", 2)[static_cast<size_t>(tcpip - 1)], "7000 - 7009");
}

TEST_F(ServerConfigTest, DataProtectionAndOptionsAreEditedFromTheirNodes) {
  // The Data Protection sheet has three pages; on the third, the media field gets "weekly%", and
  // the server stores "WEEKLY", which row 5 of the node's list then shows.
  host.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    ASSERT_EQ(sheet.PageCount(), 3u);
    sheet.Page(2)->UserSetText(IDC_MEDIA_FIRST, "weekly%");
    sheet.UserButton(IDOK);
  });
  EXPECT_EQ(Run("Data Protection", kCmdProperties), 1);
  SFCMediaManagement media;
  ASSERT_EQ(server->GetMediaManagementOptions(media), 1);
  EXPECT_EQ(media.first, "WEEKLY");
  EXPECT_EQ(Column("Data Protection", 2)[5], "WEEKLY");

  // Option 2 set to 14 appears both in row 1 of Server Backup Options and in row 1 of General.
  host.Frontend().Expect(
      Script::Dialog({{CDlgUsrConfigOptionBackupModify::kCtlOption2, "14"}}, IDOK));
  EXPECT_EQ(Run("Server Backup Options", kCmdProperties), 1);
  EXPECT_EQ(Column("Server Backup Options", 2)[1], "14");
  EXPECT_EQ(Column("General", 2)[1], "14");

  // A refresh reads the configuration again and builds the children anew.
  EXPECT_EQ(host.Run("Server Configuration", kCmdRefresh), 1);
  // After the refresh the six children exist again.
  EXPECT_EQ(Column("", 1).size(), 6u);
}

}  // namespace
}  // namespace plugin_test
