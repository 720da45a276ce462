// A configuration's client connection preferences inside the host with the plug-in,
// against a QorvServer with sample data: children per registry switch, the connection
// type and throttling stored and read back through the client stub, the tests.
#include "plugin/clientprefs/client_prefs_nodes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "clientstub/nqclient.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/dialogs/connections/dlg_client_connections.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "platform/registry.h"
#include "plugin/clientprefs/config_option_nodes.h"
#include "plugin/clientprefs/configuration_context.h"
#include "peers/console/dialogs/connections/dlg_option_modify.h"
#include "plugin/testsupport/sample_server.h"

namespace plugin_test {
namespace {

using Script = OstrelScriptedFrontend;

// The configuration node above the preferences, as the configurations part makes it.
class TestConfigurationNode : public CPluginNode, public IConfigurationContext {
 public:
  // The server's connection id and the name select the configuration; the environment gets no
  // server environment, only the configuration.
  TestConfigurationNode(SFCServer* server, const std::string& name)
      : configuration_(server->GetConid(), name), env_(nullptr, &configuration_) {}
  int Load() { return configuration_.Refresh(); }
  SFCUserConfiguration* GetConfiguration() override { return &configuration_; }
  CUserConfigurationEnv* GetConfigurationEnv() override { return &env_; }

 private:
  // Declared before env_, which is built with its address, so it must stay first.
  SFCUserConfiguration configuration_;
  CUserConfigurationEnv env_;
};

class ClientPrefsTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    // A failed assertion in the base SetUp only returns from that function, so this check stops
    // the rest of the setup.
    if (HasFatalFailure()) return;
    auto node = std::make_unique<TestConfigurationNode>(server, "Laptops");
    ASSERT_EQ(node->Load(), 1) << SFCObject::GetLastError();
    // The tree takes ownership; AddChild hands back the node just added, which is a
    // TestConfigurationNode, so the cast holds.
    configuration = static_cast<TestConfigurationNode*>(host.Root()->AddChild(std::move(node)));
    // "Laptops" becomes the first part of every path that Column and Run use.
    configuration->Initialize(host.Root(), "Laptops");
  }

  // Adds the preferences node under the configuration (after the switches are set).
  void AddPreferences() {
    // Made by class name, as the configuration node makes it; null means the class is not
    // registered.
    std::unique_ptr<COstrelTreeListItem> prefs = OstrelCreateObject("CClntConnectionPreferencesTI");
    ASSERT_NE(prefs, nullptr);
    configuration->AddChild(std::move(prefs))->Initialize(configuration, "Connection Preferences");
  }
  // The preferences node reads these switches when it loads its children, so they must be written
  // before AddPreferences.
  static void SetSwitch(const char* name, const char* value) {
    platform::RegSetString(platform::RegRoot::kCurrentUser,
                           "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration\\",
                           name, value);
  }
  // An empty path lists the preferences node itself, that is, its children.
  std::vector<std::string> Column(const std::string& path, int column) {
    return host.ListColumn("Laptops/Connection Preferences" + (path.empty() ? "" : "/" + path),
                           column);
  }
  int Run(const std::string& path, int command) {
    return host.Run("Laptops/Connection Preferences/" + path, command);
  }

  TestConfigurationNode* configuration = nullptr;
};

// With no switch set, the shared-folder and modem nodes are left out; after both are set, the old
// node is detached (it is the configuration's only child) and a new one loads its children again.
TEST_F(ClientPrefsTest, ChildrenFollowTheRegistrySwitches) {
  AddPreferences();
  EXPECT_EQ(Column("", 1),
            (std::vector<std::string>{"General Options", "TCP-IP", "Automatic TCP-IP"}));
  SetSwitch("Folder", "Yes");
  SetSwitch("Modem", "YES");
  configuration->DetachChild(configuration->Child(0));
  AddPreferences();
  EXPECT_EQ(Column("", 1), (std::vector<std::string>{"General Options", "Shared Folder", "Modem",
                                                     "TCP-IP", "Automatic TCP-IP"}));
}

TEST_F(ClientPrefsTest, ConnectionTypeAndThrottlingAreStoredAndShown) {
  // The locale decides the time picture: en_GB gives the 24-hour form checked below, en_US later
  // the 12-hour form.
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  AddPreferences();
  host.Frontend().Expect([](OstrelWindow& window) {
    using General = CDlgUsrConfigOptionGeneralModify;
    auto& dialog = static_cast<General&>(window);
    // The window is switched on and days 1 to 5, Monday to Friday, are flagged, which gives the
    // working-week text checked below.
    dialog.UserSetText(General::kCtlWindow, "1");
    for (int day = 1; day <= 5; ++day) dialog.UserSetText(General::kCtlDayFirst + day, "1");
    dialog.UserSetText(General::kCtlStart, "08:00");
    dialog.UserSetText(General::kCtlEnd, "17:30");
    dialog.UserSetText(General::kCtlShare, "25");
    dialog.UserButton(IDOK);
  });
  EXPECT_EQ(Run("General Options", kCmdProperties), 1);
  std::vector<std::string> values = Column("General Options", 2);
  // Nine rows, one per general label 24900 to 24908.
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values[6], "Working week 08:00 - 17:30");
  EXPECT_EQ(values[7], "25 %");

  setenv("LC_ALL", "en_US.UTF-8", 1);
  // The refresh reads the rows again; the stored times are unchanged and only their form follows
  // the new locale.
  EXPECT_EQ(host.Run("Laptops/Connection Preferences/General Options", kCmdRefresh), 1);
  EXPECT_EQ(Column("General Options", 2)[6], "Working week 08:00 AM - 05:30 PM");

  // Makes TCP/IP the connection type; it and the throttling set above are then read as a client
  // computer reads them.
  EXPECT_EQ(Run("TCP-IP", kCmdUseConnectionType), 1);
  ConnectDescr* cd = server->GetDescriptor();
  ASSERT_EQ(nqcReadConfigInfo(cd, "Laptops"), 1) << nqcGetLastError();
  int t[9] = {};
  nqcGetNetworkThrottlingProperties(cd, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7],
                                    &t[8]);
  EXPECT_EQ(t[0], 0x3E);
  EXPECT_EQ(t[1], 25);
  // A separate configuration object reads the stored type from the server, not from the node's
  // copy.
  SFCUserConfiguration seen(server->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1);
  EXPECT_EQ(seen.GetClientConnectionPreferences()->GetType(), SFCClientConnectionPreferences::kTcpIp);
}

TEST_F(ClientPrefsTest, TcpIpTestReportsInItsBoxes) {
  AddPreferences();
  // The address and port of the sample server let the test below open a real connection.
  host.Frontend().Expect(Script::Dialog(
      {{CDlgUsrConfigOptionNetworkModify::kCtlFirst, "127.0.0.1"},
       {CDlgUsrConfigOptionNetworkModify::kCtlFirst + 2, std::to_string(server_.port())}},
      IDOK));
  EXPECT_EQ(Run("TCP-IP", kCmdProperties), 1);
  // The test reports in a message box; the scripted answer closes it and LastMessage keeps its
  // text.
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Run("TCP-IP", kCmdConnectionTest), 1);
  EXPECT_EQ(host.Frontend().LastMessage(), "The connection to the server was opened.");
  // The first row shows the address stored by the properties dialog.
  EXPECT_EQ(Column("TCP-IP", 2)[0], "127.0.0.1");
}

// The two option nodes under a configuration, made by class name as the configuration
// node makes them: they show the configuration's options, and their dialogs store them,
// as the client stub reads them back.
TEST_F(ClientPrefsTest, OptionNodesShowAndStoreTheConfigurationsOptions) {
  for (const char* name : {"CSBackupOptionsTI", "CSRestoreOptionsTI"}) {
    std::unique_ptr<COstrelTreeListItem> node = OstrelCreateObject(name);
    ASSERT_NE(node, nullptr) << name;
    configuration->AddChild(std::move(node))
        ->Initialize(configuration, std::string(name) == "CSBackupOptionsTI" ? "Backup Options"
                                                                             : "Restore Options");
  }
  // Thirteen rows: seven fixed values and six notification flags.
  EXPECT_EQ(host.ListColumn("Laptops/Backup Options", 1).size(), 13u);
  EXPECT_EQ(host.ListColumn("Laptops/Restore Options", 1),
            (std::vector<std::string>{"Default restore location", "Ask before overwriting a file"}));

  using Backup = CDlgUsrConfigOptionBackupModify;
  // Method 2, package size on at 4096, and the third notification flag on.
  host.Frontend().Expect(Script::Dialog({{Backup::kCtlMethod, "2"},
                                         {Backup::kCtlPkgSizeOn, "1"},
                                         {Backup::kCtlPkgSize, "4096"},
                                         {Backup::kCtlNotify1 + 2, "1"}},
                                        IDOK));
  EXPECT_EQ(host.Run("Laptops/Backup Options", kCmdProperties), 1);
  std::vector<std::string> backup = host.ListColumn("Laptops/Backup Options", 2);
  ASSERT_EQ(backup.size(), 13u);
  EXPECT_EQ(backup[0], "Differential");
  EXPECT_EQ(backup[1], "Yes");
  EXPECT_EQ(backup[2], "4096");
  // Row 9 is kNotifyFirst (7) plus 2, the third notification set above.
  EXPECT_EQ(backup[9], "Yes");

  using Restore = CDlgUsrConfigOptionRestoreModify;
  host.Frontend().Expect(Script::Dialog(
      {{Restore::kCtlLocation, "D:\\Restored"}, {Restore::kCtlPrompt, "1"}}, IDOK));
  EXPECT_EQ(host.Run("Laptops/Restore Options", kCmdProperties), 1);
  EXPECT_EQ(host.ListColumn("Laptops/Restore Options", 2),
            (std::vector<std::string>{"D:\\Restored", "Yes"}));

  ConnectDescr* cd = server->GetDescriptor();
  ASSERT_EQ(nqcReadConfigInfo(cd, "Laptops"), 1) << nqcGetLastError();
  int b[13] = {};
  long size = 0;
  // The second value is a long read into size, so b[1] stays unused.
  nqcGetBackupOptions(cd, &b[0], &size, &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9],
                      &b[10], &b[11], &b[12]);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(size, 4096);
  EXPECT_EQ(b[2], 1);
  char location[1024] = {};
  int prompt = 0;
  nqcGetRestoreOptions(cd, location, &prompt);
  EXPECT_STREQ(location, "D:\\Restored");
  EXPECT_EQ(prompt, 1);
}

// Without a configuration above them the option nodes show nothing and edit nothing.
TEST_F(ClientPrefsTest, OptionNodesOutsideAConfigurationStayEmpty) {
  // Added straight under the root, it has no configuration above it: it shows no rows, and
  // properties returns 0.
  std::unique_ptr<COstrelTreeListItem> node = OstrelCreateObject("CSBackupOptionsTI");
  ASSERT_NE(node, nullptr);
  host.Root()->AddChild(std::move(node))->Initialize(host.Root(), "Loose Options");
  EXPECT_TRUE(host.ListColumn("Loose Options", 1).empty());
  EXPECT_EQ(host.Run("Loose Options", kCmdProperties), 0);
}

}  // namespace
}  // namespace plugin_test
