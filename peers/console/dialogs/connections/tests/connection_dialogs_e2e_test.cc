// The connection and option dialogs on the scripted front end against a QorvServer:
// what a dialog stores, a second connection (or the client stub) reads.
#include <gtest/gtest.h>

#include <memory>

#include "clientstub/nqclient.h"
#include "peers/console/dialogs/connections/dlg_client_connections.h"
#include "peers/console/dialogs/connections/dlg_option_modify.h"
#include "peers/console/dialogs/connections/dlg_server_connections.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace {

using Script = OstrelScriptedFrontend;

// Starts the server through ServerFixture, loads the dialog host from the plug-in fragment
// "connections.json" and connects once at 127.0.0.1. The ASSERTs stop the test if either step
// fails.
class ConnectionDialogsTest : public harrow_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    host_ = std::make_unique<DialogHost>(PluginFragment("connections.json"));
    ASSERT_EQ(host_->Error(), "");
    server = Connect(server_, "127.0.0.1");
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override { host_.reset(); }

  std::unique_ptr<DialogHost> host_;
  SFCServer* server = nullptr;
};

TEST_F(ConnectionDialogsTest, ServerProtocolsChangedInTheDialogsAreReadByASecondConnection) {
  SFCServerConnectionPreferences* prefs = server->GetServerConnectionPreferences();
  ASSERT_NE(prefs, nullptr) << SFCObject::GetLastError();
  // The address count before the test. Opening the TCP/IP dialog with this index adds a new
  // address rather than editing one.
  int added = prefs->GetNTCPIP();

  using Tcp = CDlgServerConnectionTCPIPModify;
  // The first OK uses the ports 6005 to 6000 and must be refused. IsOpen is recorded right after
  // it, and the ports are then corrected before the second OK.
  bool openAfterBadPorts = false;
  host_->frontend.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<Tcp&>(window);
    dialog.UserSetText(Tcp::kCtlAddress, "127.0.0.2");
    dialog.UserSetText(Tcp::kCtlFirstPort, "6005");
    dialog.UserSetText(Tcp::kCtlLastPort, "6000");
    dialog.UserButton(IDOK);
    openAfterBadPorts = dialog.IsOpen();
    dialog.UserSetText(Tcp::kCtlFirstPort, "6000");
    dialog.UserSetText(Tcp::kCtlLastPort, "6005");
    dialog.UserButton(IDOK);
  });
  // Expectations are used in order. This answer goes to the warning box raised by the refused port
  // range.
  host_->frontend.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Tcp(prefs, added).DoModal(), IDOK);
  EXPECT_TRUE(openAfterBadPorts);

  using Switches = CDlgServerConnectionModify;
  // Each flag starts as the opposite of what is expected, so the assertions below prove the dialog
  // set it.
  bool modemShown = true, folderShown = false;
  host_->frontend.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<Switches&>(window);
    modemShown = dialog.Control(Switches::kCtlModem)->visible;
    folderShown = dialog.Control(Switches::kCtlFolders)->visible;
    // UserSetText with "1" ticks a check box.
    dialog.UserSetText(Switches::kCtlFolders, "1");
    dialog.UserSetText(Switches::kCtlScanTime, "12");
    dialog.UserButton(IDOK);
  });
  // Passing modem 0 and folder 1 hides the modem row and shows the folder row, so OnOK stores only
  // the TCP/IP and folder values.
  EXPECT_EQ(Switches(prefs, 0, 1).DoModal(), IDOK);
  EXPECT_FALSE(modemShown);
  EXPECT_TRUE(folderShown);

  using Folder = CDlgServerConnectionFileModify;
  host_->frontend.Expect(Script::Dialog({{Folder::kCtlPath, "Incoming"}}, IDOK));
  // With no folder given, the dialog appends a new one. A null env is accepted because the
  // constructor ignores that argument.
  EXPECT_EQ(Folder(prefs, nullptr).DoModal(), IDOK);

  // A second connection, opened through another host name, reads the values back from the server.
  // This shows that each dialog's Save reached it.
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_NE(second, nullptr);
  SFCServerConnectionPreferences* seen = second->GetServerConnectionPreferences();
  ASSERT_NE(seen, nullptr);
  // Exactly one address was added, at the index the dialog was opened with.
  ASSERT_EQ(seen->GetNTCPIP(), added + 1);
  EXPECT_EQ(seen->GetTCPIPAddress(added), "127.0.0.2");
  int first = 0, last = 0;
  seen->GetTCPIPPorts(added, first, last);
  EXPECT_EQ(first, 6000);
  EXPECT_EQ(last, 6005);
  EXPECT_EQ(seen->GetSharedFoldersEnabled(), 1);
  EXPECT_EQ(seen->GetSharedFoldersTimeBetweenScans(), 12);
  std::vector<std::string> folders;
  ASSERT_EQ(seen->GetSharedFolders(folders), 1);
  // Only checks that the stored path contains "Incoming", not that it is equal to it.
  EXPECT_NE(folders[0].find("Incoming"), std::string::npos) << folders[0];
}

TEST_F(ConnectionDialogsTest, ServerAndConfigurationOptionsAreStored) {
  using Backup = CDlgUsrConfigOptionBackupModify;
  host_->frontend.Expect(Script::Dialog({{Backup::kCtlOption1, "5"},
                                   {Backup::kCtlOption4, "9"},
                                   {Backup::kCtlNewUserValue, "250"}},
                                  IDOK));
  // The server-level backup dialog, opened for the node text "Users".
  EXPECT_EQ(Backup("Users", server).DoModal(), IDOK);
  using Restore = CDlgUsrConfigOptionRestoreModify;
  host_->frontend.Expect(
      Script::Dialog({{Restore::kCtlLocation, "C:\\Restored"}, {Restore::kCtlPrompt, "1"}}, IDOK));
  EXPECT_EQ(Restore(server).DoModal(), IDOK);

  int o[4] = {};
  ASSERT_EQ(server->GetBackupOptions(o[0], o[1], o[2], o[3]), 1);
  EXPECT_EQ(o[0], 5);
  EXPECT_EQ(o[3], 9);
  int value = 0;
  std::string text;
  ASSERT_EQ(server->GetCreateUserParams(value, text), 1);
  EXPECT_EQ(value, 250);
  EXPECT_EQ(text, "Users") << "the general node's text stands in for none";
  std::string location;
  int prompt = 0;
  ASSERT_EQ(server->GetRestoreOptions(location, prompt), 1);
  EXPECT_EQ(location, "C:\\Restored");
  EXPECT_EQ(prompt, 1);

  // The "Default" user configuration, refreshed from the server and wrapped in an env with a null
  // first argument, which the configuration-level dialogs take.
  SFCUserConfiguration config(server->GetConid(), "Default");
  ASSERT_EQ(config.Refresh(), 1) << SFCObject::GetLastError();
  CUserConfigurationEnv env(nullptr, &config);
  // kCtlNotify1 + 2 is the third notification box, and it is read back below as n[2].
  host_->frontend.Expect(Script::Dialog({{Backup::kCtlMaxFileSize, "77"}, {Backup::kCtlNotify1 + 2, "1"}},
                                  IDOK));
  EXPECT_EQ(Backup(config.GetBackupOptions(), &env).DoModal(), IDOK);
  host_->frontend.Expect(Script::Dialog({{Restore::kCtlLocation, "D:\\Back"}}, IDOK));
  EXPECT_EQ(Restore(server, config.GetRestoreOptions(), &env).DoModal(), IDOK);
  // A fresh configuration object re-reads the values from the server rather than reusing `config`.
  SFCUserConfiguration seen(server->GetConid(), "Default");
  ASSERT_EQ(seen.Refresh(), 1);
  EXPECT_EQ(seen.GetBackupOptions()->GetMaxFileSize(), 77);
  int n[6];
  seen.GetBackupOptions()->GetUserNotification(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  EXPECT_EQ(n[2], 1);
  EXPECT_EQ(seen.GetRestoreOptions()->GetDefaultLocation(), "D:\\Back");
}

TEST_F(ConnectionDialogsTest, ConnectionTypeAndThrottlingAreReadBackThroughTheClientStub) {
  SFCUserConfiguration config(server->GetConid(), "Default");
  ASSERT_EQ(config.Refresh(), 1) << SFCObject::GetLastError();
  SFCClientConnectionPreferences* prefs = config.GetClientConnectionPreferences();
  CUserConfigurationEnv env(nullptr, &config);

  using Network = CDlgUsrConfigOptionNetworkModify;
  // kCtlFirst holds the host name and kCtlFirst + 2 holds the port, which are read back below as
  // 1901.
  host_->frontend.Expect(Script::Dialog(
      {{Network::kCtlFirst, "backup.example.com"}, {Network::kCtlFirst + 2, "1901"}}, IDOK));
  EXPECT_EQ(Network(prefs, SFCClientConnectionPreferences::kTcpIp, &env).DoModal(), IDOK);

  using General = CDlgUsrConfigOptionGeneralModify;
  bool dayEnabledBefore = true;
  bool openAfterBadWindow = false;
  // The day boxes are disabled until the window box is ticked. The first OK, with a start of 17:30
  // after an end of 08:00, must be refused and leave the dialog open.
  host_->frontend.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<General&>(window);
    dayEnabledBefore = dialog.Control(General::kCtlDayFirst)->enabled;
    dialog.UserSetText(General::kCtlWindow, "1");
    // Ticks the days kCtlDayFirst + 1 to + 5 and leaves kCtlDayFirst unticked.
    for (int day = 1; day <= 5; ++day) dialog.UserSetText(General::kCtlDayFirst + day, "1");
    dialog.UserSetText(General::kCtlStart, "17:30");
    dialog.UserSetText(General::kCtlEnd, "08:00");
    dialog.UserButton(IDOK);
    openAfterBadWindow = dialog.IsOpen();
    dialog.UserSetText(General::kCtlStart, "08:00");
    dialog.UserSetText(General::kCtlEnd, "17:30");
    dialog.UserSetText(General::kCtlShare, "40");
    dialog.UserSetText(General::kCtlRetry, "3");
    dialog.UserButton(IDOK);
  });
  // Answers the warning raised by the refused time window.
  host_->frontend.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(General(&config).DoModal(), IDOK);
  EXPECT_FALSE(dayEnabledBefore) << "no window is set at first";
  EXPECT_TRUE(openAfterBadWindow);

  ConnectDescr* cd = server->GetDescriptor();
  // Reads the same configuration through the client stub rather than the object model.
  ASSERT_EQ(nqcReadConfigInfo(cd, "Default"), 1) << nqcGetLastError();
  int t[9] = {};
  nqcGetNetworkThrottlingProperties(cd, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7],
                                    &t[8]);
  // 0x3E is binary 111110: bits 1 to 5 are set for the five ticked days, and bit 0 is clear.
  EXPECT_EQ(t[0], 0x3E) << "Monday to Friday";
  EXPECT_EQ(t[1], 40);
  // The window 08:00 to 17:30 comes back as the hours 8 and 17, with the minutes 0 and 30 in the
  // slots checked below.
  EXPECT_EQ(t[2], 8);
  EXPECT_EQ(t[3], 17);
  EXPECT_EQ(t[4], 0);
  EXPECT_EQ(t[6], 30);
  EXPECT_EQ(t[8], 1);
  SFCUserConfiguration seen(server->GetConid(), "Default");
  ASSERT_EQ(seen.Refresh(), 1);
  std::string address, second, proxy;
  int port = 0, packet = 0;
  seen.GetClientConnectionPreferences()->GetTCPIPConnectionProperties(address, second, port,
                                                                      packet, proxy);
  EXPECT_EQ(address, "backup.example.com");
  EXPECT_EQ(port, 1901);
  EXPECT_EQ(seen.GetClientConnectionPreferences()->GetRetry(), 3);
}

}  // namespace
