// The new-server sheet on the scripted front end: saving in modes new and edit, the
// test button against servers of several versions, and the server picker of the copy
// commands with its message list.
#include "plugin/serverlist/new_server_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/serverlist/server_tls.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace {

using Values = std::vector<std::pair<int, std::string>>;

// Each test gets its own temporary prefix and a started plugin host; servers are started inside
// the tests that need them.
class NewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    ASSERT_TRUE(host_.Start(error)) << error;
    resources_.emplace(Settings().resources);  // the sheets' templates load from it
  }
  // A script for the sheet: types `values` into its first page, then presses `button`.
  static OstrelScriptedFrontend::WindowScript Sheet(Values values, int button,
                                                    std::function<void(COstrelPropertyPage&)> check = {}) {
    // Returns a script that asserts the window is a sheet and then works only on its first page.
    return [values, button, check](OstrelWindow& window) {
      ASSERT_EQ(window.WindowKind(), OstrelWindow::Kind::kSheet);
      auto& sheet = static_cast<COstrelPropertySheet&>(window);
      COstrelPropertyPage& page = *sheet.Page(0);
      // The check runs before any text is typed, so it sees the page as the sheet filled it in.
      if (check) check(page);
      for (const auto& [id, text] : values) page.UserSetText(id, text);
      sheet.UserButton(button);
    };
  }

  qorv::testing::TempPrefix prefix_{"plugin_newserver"};
  plugin_test::PluginHost host_;
  std::optional<OstrelResourceStack> resources_;
};

TEST_F(NewServerTest, NewEntrySavedUpperCaseAndEditKeepsTheName) {
  // Only name and comment are typed: the port box must already show the default 1900, and the
  // sheet must save "lab1" as "LAB1".
  host_.Frontend().Expect(Sheet({{DlgNewServer::kCtlName, "lab1"}, {DlgNewServer::kCtlComment, "test lab"}}, IDOK,
                                [](COstrelPropertyPage& page) {
                                  EXPECT_EQ(page.GetText(DlgNewServer::kCtlPort), "1900");
                                  EXPECT_TRUE(page.Control(DlgNewServer::kCtlName)->enabled);
                                }));
  CPSNewServer sheet(CPSNewServer::kNew);
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(sheet.ServerPage().saved);
  EXPECT_EQ(sheet.ServerPage().name, "LAB1");

  // Edit mode disables the name and shows the hint; typing only the port must keep the preset
  // comment and rewrite the one existing entry rather than add a second.
  host_.Frontend().Expect(Sheet({{DlgNewServer::kCtlPort, "2001"}}, IDOK, [](COstrelPropertyPage& page) {
    EXPECT_FALSE(page.Control(DlgNewServer::kCtlName)->enabled);
    EXPECT_TRUE(page.Control(DlgNewServer::kCtlHint)->visible);
  }));
  CPSNewServer edit(CPSNewServer::kEdit);
  edit.ServerPage().name = "LAB1";
  edit.ServerPage().comment = "test lab";
  ASSERT_EQ(edit.DoModal(), IDOK);
  std::vector<ServerEntry> list = ReadServerList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].port, 2001u);
  EXPECT_EQ(list[0].comment, "test lab");
}

TEST_F(NewServerTest, PortThatIsNoNumberKeepsTheSheetOpen) {
  host_.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    sheet.Page(0)->UserSetText(DlgNewServer::kCtlName, "lab2");
    sheet.Page(0)->UserSetText(DlgNewServer::kCtlPort, "19x");
    // OK with port "19x" must return false and leave the sheet open for the Cancel that follows.
    EXPECT_FALSE(sheet.UserButton(IDOK));
    sheet.UserButton(IDCANCEL);
  });
  // Answers the message box that the rejected OK raises inside the script above.
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  CPSNewServer sheet(CPSNewServer::kNew);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(ReadServerList().empty());
}

TEST_F(NewServerTest, TestButtonWarnsOnlyForVersionsOtherThanOneAndEleven) {
  struct Case { const char* version; bool warns; };
  // Only 12.0 should warn, while 11.2 and 1.0 must both give the plain success text.
  const Case kCases[] = {{"12.0", true}, {"11.2", false}, {"1.0", false}};
  for (const Case& c : kCases) {
    // A fresh server per case, each with a data folder named after its version.
    qorv_test::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start((prefix_.path() / c.version).string(), {"--server-version", c.version}, error))
        << error;
    std::string status = DlgNewServer::TestConnection("127.0.0.1", std::to_string(server.port()));
    if (c.warns) {
      EXPECT_NE(status.find("version 12.0"), std::string::npos) << status;
    } else {
      EXPECT_EQ(status, OstrelLoadString(DlgNewServer::kIdsTestSuccess)) << c.version;
    }
  }
  // Nobody listens on the port a stopped server had: the connection's error is shown.
  qorv_test::ServerProcess gone;
  std::string error;
  ASSERT_TRUE(gone.Start((prefix_.path() / "gone").string(), {}, error)) << error;
  // The port is read before Stop, so the test connects to a port that was just in use but now has
  // no listener.
  int port = gone.port();
  gone.Stop();
  // A stopped server must yield some non-empty error text rather than the success text.
  std::string status = DlgNewServer::TestConnection("127.0.0.1", std::to_string(port));
  EXPECT_FALSE(status.empty());
  EXPECT_NE(status, OstrelLoadString(DlgNewServer::kIdsTestSuccess));
}

// The page's TLS setting: the test button connects with it (and leaves the registry as
// it was), OK saves it for the host, an unsound one keeps the sheet open, and a cleared
// box removes it.
TEST_F(NewServerTest, TlsSettingIsTestedSavedAndRemoved) {
  const std::string certs = (prefix_.path() / "certs").string();
  // Needs QORV_BUILD_DIR set; the server binary writes a certificate and key into certs, and the
  // certificate serves as the CA file below.
  const std::string generate = std::string(std::getenv("QORV_BUILD_DIR")) + "/bin/QorvServer --tls-generate '" +
                               certs + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  const std::string ca = certs + "/QorvServer.crt";
  qorv_test::ServerProcess server;
  std::string error;
  // The assertion that follows checks that a TLS listener came up with a port of its own.
  ASSERT_TRUE(server.Start((prefix_.path() / "tls").string(),
                           {"--tls-port", "0", "--tls-cert", ca, "--tls-key", certs + "/QorvServer.key"}, error))
      << error;
  ASSERT_NE(server.tlsPort(), 0);
  const std::string port = std::to_string(server.port()), tlsPort = std::to_string(server.tlsPort());

  // Trusting the generated certificate as CA with no pin must succeed; a well-formed pin of 64
  // zeros, which matches no certificate, must fail with the pin message.
  ServerTls trusted{true, tlsPort, ca, ""};
  EXPECT_EQ(DlgNewServer::TestConnection("127.0.0.1", port, &trusted), OstrelLoadString(DlgNewServer::kIdsTestSuccess));
  ServerTls pinned{true, tlsPort, "", std::string(64, '0')};
  EXPECT_NE(DlgNewServer::TestConnection("127.0.0.1", port, &pinned).find("is not the pinned one"), std::string::npos);
  EXPECT_FALSE(ReadServerTls("127.0.0.1").on);  // the tests left nothing behind
  // A test without a name touches no other host's setting.
  ASSERT_TRUE(WriteServerTls("OTHER", trusted));
  DlgNewServer::TestConnection("", port, &trusted);
  EXPECT_TRUE(ReadServerTls("OTHER").on);
  EXPECT_FALSE(WriteServerTls("A\\B", trusted));
  ASSERT_TRUE(WriteServerTls("OTHER", ServerTls{}));

  host_.Frontend().Expect([&](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    COstrelPropertyPage& page = *sheet.Page(0);
    // The TLS fields stay disabled until the TLS box is checked.
    EXPECT_FALSE(page.Control(DlgNewServer::kCtlTlsPort)->enabled);
    page.UserSetText(DlgNewServer::kCtlName, "127.0.0.1");
    page.UserSetText(DlgNewServer::kCtlPort, port);
    page.UserSetText(DlgNewServer::kCtlTls, "1");
    EXPECT_TRUE(page.Control(DlgNewServer::kCtlTlsPort)->enabled);
    page.UserSetText(DlgNewServer::kCtlTlsPort, tlsPort);
    // "AB:CD" holds only four hex digits, so CheckServerTls refuses OK and the sheet stays open.
    page.UserSetText(DlgNewServer::kCtlFingerprint, "AB:CD");
    EXPECT_FALSE(sheet.UserButton(IDOK));
    page.UserSetText(DlgNewServer::kCtlFingerprint, "");
    page.UserSetText(DlgNewServer::kCtlCaFile, ca);
    // The test button, now with the CA file, must report success before OK saves.
    page.UserPress(DlgNewServer::kCtlTest);
    EXPECT_EQ(page.GetText(DlgNewServer::kCtlStatus), OstrelLoadString(DlgNewServer::kIdsTestSuccess));
    sheet.UserButton(IDOK);
  });
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));  // the bad fingerprint
  CPSNewServer sheet(CPSNewServer::kNew);
  ASSERT_EQ(sheet.DoModal(), IDOK);
  ServerTls saved = ReadServerTls("127.0.0.1");
  EXPECT_TRUE(saved.on);
  EXPECT_EQ(saved.port, tlsPort);
  EXPECT_EQ(saved.caFile, ca);
  // The fingerprint was cleared on the page, and WriteServerTls writes no value for an empty one.
  EXPECT_EQ(saved.fingerprint, "");

  // The edit sheet must first load the saved setting, box checked and port shown, before
  // unchecking the box removes the host's key.
  host_.Frontend().Expect(Sheet({{DlgNewServer::kCtlTls, "0"}}, IDOK, [&](COstrelPropertyPage& page) {
    EXPECT_TRUE(page.GetCheck(DlgNewServer::kCtlTls));
    EXPECT_EQ(page.GetText(DlgNewServer::kCtlTlsPort), tlsPort);
  }));
  CPSNewServer edit(CPSNewServer::kEdit);
  edit.ServerPage().name = "127.0.0.1";
  ASSERT_EQ(edit.DoModal(), IDOK);
  EXPECT_FALSE(ReadServerTls("127.0.0.1").on);
}

TEST_F(NewServerTest, PickerOffersServersWithoutAskingAndRunsTheCopyInItsWindow) {
  for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
    std::string stored = name;
    // SaveServerEntry upper-cases each name, so the list holds ALPHA, BETA, GAMMA and DELTA.
    SaveServerEntry(stored, "1900", "", ServerSaveMode::kNew);
  }
  // ALPHA gets a stored password in CALVARA_STG, while BETA and DELTA are marked in CALVARA_CTD.
  OstrelWriteProfileString("CALVARA_STG", StoredPasswordKey("ALPHA"), "0A0B");
  OstrelWriteProfileString("CALVARA_CTD", StoredPasswordKey("BETA"), "Yes");
  OstrelWriteProfileString("CALVARA_CTD", StoredPasswordKey("DELTA"), "Yes");
  // gamma: neither remembered nor connected. alpha: the current server.
  std::vector<std::string> offered;
  // Passing "Alpha" in mixed case must still leave out ALPHA, and the expected result keeps the
  // list's order.
  for (const ServerEntry& entry : DlgCopyTargets::OfferedServers({"Alpha"})) offered.push_back(entry.name);
  EXPECT_EQ(offered, (std::vector<std::string>{"BETA", "DELTA"}));

  host_.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    COstrelPropertyPage& page = *sheet.Page(0);
    EXPECT_TRUE(page.Control(DlgCopyTargets::kCtlOption1)->visible);
    EXPECT_FALSE(page.Control(DlgCopyTargets::kCtlOption2)->visible);
    EXPECT_FALSE(page.Control(DlgCopyTargets::kCtlMessages)->visible);
    // Rows are picked in the order 1, 0, yet the copy below expects BETA before DELTA, which is
    // the list's order.
    page.UserSelectRows(DlgCopyTargets::kCtlServers, {1, 0});
    page.UserSetText(DlgCopyTargets::kCtlOption1, "1");
    EXPECT_FALSE(sheet.UserButton(IDOK));  // the copy ran; the window waits for Close
    EXPECT_FALSE(page.Control(DlgCopyTargets::kCtlServers)->visible);
    EXPECT_TRUE(page.Control(DlgCopyTargets::kCtlClosing)->visible);
    // The closing text must mention the two servers that were chosen.
    EXPECT_NE(page.GetText(DlgCopyTargets::kCtlClosing).find("2 server"), std::string::npos);
    page.UserPress(DlgCopyTargets::kCtlClose);
  });
  CPSNewServer sheet(CPSNewServer::kCopyConfiguration);
  sheet.Targets().leaveOut = {"ALPHA"};
  sheet.Targets().option1Caption = "Overwrite";
  sheet.Targets().showOption1 = true;
  std::vector<std::string> copiedTo;
  sheet.SetCopy([&](CPSNewServer& s) {
    for (const ServerEntry& target : s.Targets().chosen) {
      copiedTo.push_back(target.name);
      s.AddMessage("Copied to " + target.name);
    }
  });
  // DoModal returns IDOK after the Close press, and IsClosed stays false because Enter was never
  // pressed during the copy.
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(copiedTo, (std::vector<std::string>{"BETA", "DELTA"}));
  EXPECT_TRUE(sheet.Targets().option1);
  EXPECT_FALSE(sheet.Targets().option2);
  EXPECT_EQ(sheet.Targets().Control(DlgCopyTargets::kCtlMessages)->items,
            (std::vector<std::string>{"Copied to BETA", "Copied to DELTA"}));
  EXPECT_FALSE(sheet.IsClosed());
}

TEST_F(NewServerTest, EnterDuringTheCopyRaisesTheClosedFlagAndTheWindowGoesAfterIt) {
  for (const char* name : {"beta", "delta"}) {
    std::string stored = name;
    SaveServerEntry(stored, "1900", "", ServerSaveMode::kNew);
    // stored was upper-cased in place by SaveServerEntry, so the profile keys use BETA and DELTA.
    OstrelWriteProfileString("CALVARA_CTD", StoredPasswordKey(stored), "Yes");
  }
  host_.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    sheet.Page(0)->UserSelectRows(DlgCopyTargets::kCtlServers, {0, 1});
    sheet.UserButton(IDOK);
  });
  CPSNewServer sheet(CPSNewServer::kCopyBackupSet);
  int copies = 0;
  sheet.SetCopy([&](CPSNewServer& s) {
    // The loop stops once IsClosed is true; the Enter in the first pass sets it, so copies must
    // end at 1.
    for (size_t i = 0; i < s.Targets().chosen.size() && !s.IsClosed(); ++i) {
      ++copies;
      s.UserButton(IDOK);  // Enter pressed while the copy runs
      s.AddMessage("copied");
    }
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(sheet.IsClosed());
  EXPECT_EQ(copies, 1);
}

}  // namespace
