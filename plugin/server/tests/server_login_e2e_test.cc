// Logging on to a QorvServer as the server node does, on the scripted front end.
#include "plugin/server/server_login.h"

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/dialogs/login/dlg_login_notice.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "plugin/serverlist/server_list.h"
#include "tests/support/server_process.h"

namespace {

constexpr char kHost[] = "127.0.0.1";

// The fixture loads the login dialogs' and the server node's resources, so the scripted front end
// can open those dialogs by their controls.
class ServerLoginTest : public DialogFixture {
 protected:
  ServerLoginTest()
      : DialogFixture({"plugin/resources/enu/dialogs_login.json", "plugin/resources/enu/server.json"}) {}

  void SetUp() override {
    DialogFixture::SetUp();
    std::string data = (prefix_.path() / "data").string();
    // A restricted administrator beside the full one ("admin"/"secret").
    auto added = qorv_test::RunProcess(qorv_test::BinaryPath("QorvServer"),
                                       {"--data", data, "--add-admin", "boss", "pw", "--restricted"});
    ASSERT_EQ(added.exitCode, 0) << added.out;
    std::string error;
    ASSERT_TRUE(server_.Start(data, {}, error)) << error;
  }

  // Empty credentials mean none were handed over, so ConnectAndLogin turns to a remembered
  // password or to the login dialog.
  ServerLoginResult Login(const std::string& firstUser = "", const std::string& firstPassword = "") {
    return ConnectAndLogin({kHost, static_cast<unsigned>(server_.port()), firstUser, firstPassword});
  }
  // Returns the stored, encrypted password for the host; an empty string means none is remembered.
  std::string Stored() { return OstrelGetProfileString(kProfileStore, StoredPasswordKey(kHost), ""); }
  void Remember(const std::string& password) {
    // Stores the password encrypted under the same key the login code reads, as though an earlier
    // logon had remembered it.
    OstrelWriteProfileString(kProfileStore, StoredPasswordKey(kHost), SFCServer::Encrypt(password));
  }
  // Answers the login dialog with `user` and `password`, remembering it when asked.
  void ExpectLoginDialog(const std::string& user, const std::string& password, bool remember) {
    // Scripts the next dialog: fills the user and password fields, sets the remember box ("1"
    // ticked, "0" not) and presses OK.
    frontend_.Expect(OstrelScriptedFrontend::Dialog(
        {{CDlgLogin::kCtlUser, user}, {CDlgLogin::kCtlPassword, password},
         {CDlgLogin::kCtlRemember, remember ? "1" : "0"}},
        IDOK));
  }

  qorv_test::ServerProcess server_;
};

TEST_F(ServerLoginTest, TheDialogAsksAndARememberedPasswordIsKept) {
  OstrelWriteProfileString(kProfileLogins, kHost, "admin");
  std::string preset;
  // The script reads the user field before typing, so the test can check what the dialog offered.
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<CDlgLogin&>(window);
    preset = dialog.GetText(CDlgLogin::kCtlUser);
    dialog.UserSetText(CDlgLogin::kCtlPassword, "secret");
    dialog.UserSetText(CDlgLogin::kCtlRemember, "1");
    dialog.UserButton(IDOK);
  });
  ServerLoginResult result = Login();
  ASSERT_TRUE(result.server) << frontend_.LastMessage();
  EXPECT_EQ(preset, "admin");  // the last user of this host
  EXPECT_EQ(result.loginResult, 1);
  EXPECT_TRUE(result.passwordRemembered);
  EXPECT_EQ(SFCServer::Decrypt(Stored()), "secret");
  // A successful logon also marks the host as connected with "Yes".
  EXPECT_EQ(OstrelGetProfileString(kProfileConnected, StoredPasswordKey(kHost), ""), "Yes");
  // The connection is dropped before the second logon, so that logon starts again from the stored
  // password.
  result.server.reset();

  // The next logon takes the remembered password without asking.
  ServerLoginResult again = Login();
  ASSERT_TRUE(again.server);
  EXPECT_TRUE(again.passwordRemembered);
  // Only the first logon opened a dialog; the second used the remembered password.
  EXPECT_EQ(LogLines("open dialog").size(), 1u);
}

TEST_F(ServerLoginTest, APasswordNotToBeKeptIsForgotten) {
  Remember("secret");
  OstrelWriteProfileString(kProfileLogins, kHost, "admin");
  ExpectLoginDialog("admin", "secret", false);
  // A handed-over user without a password still makes the dialog appear; leaving remember unticked
  // removes the password that was stored before.
  ServerLoginResult result = Login("admin", "");  // a handed-over user without password
  ASSERT_TRUE(result.server);
  EXPECT_FALSE(result.passwordRemembered);
  EXPECT_EQ(Stored(), "");
}

TEST_F(ServerLoginTest, AWrongRememberedPasswordIsForgottenSoTheNextLogonAsks) {
  OstrelWriteProfileString(kProfileLogins, kHost, "admin");
  Remember("not-the-password");
  // The wrong remembered password is tried without a dialog, fails, and is answered with one
  // message box.
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  ServerLoginResult result = Login();
  EXPECT_FALSE(result.server);
  EXPECT_TRUE(LogLines("open dialog").empty());  // the remembered one was tried
  EXPECT_EQ(LogLines("open messagebox").size(), 1u);
  EXPECT_EQ(Stored(), "");

  ExpectLoginDialog("admin", "secret", false);
  EXPECT_TRUE(Login().server);
  EXPECT_EQ(LogLines("open dialog").size(), 1u);
}

TEST_F(ServerLoginTest, HandedOverCredentialsAreUsedOnceAndNotStored) {
  ServerLoginResult result = Login("admin", "secret");
  ASSERT_TRUE(result.server) << frontend_.LastMessage();
  // With a complete handed-over user and password, neither a dialog nor a message box is opened.
  EXPECT_TRUE(LogLines("open").empty());
  EXPECT_EQ(Stored(), "");
  // The handed-over user still becomes the host's last user, although its password is not stored.
  EXPECT_EQ(OstrelGetProfileString(kProfileLogins, kHost, ""), "admin");
}

TEST_F(ServerLoginTest, CancelAndRefusedConnectionsLeaveNoServer) {
  frontend_.Expect(OstrelScriptedFrontend::Dialog({}, IDCANCEL));
  EXPECT_FALSE(Login().server);
  // A cancelled dialog does not mark the host as connected.
  EXPECT_EQ(OstrelGetProfileString(kProfileConnected, StoredPasswordKey(kHost), ""), "");

  unsigned port = static_cast<unsigned>(server_.port());
  // With the server stopped, the connection is refused and the failure is shown in a message box.
  server_.Stop();
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  ServerLoginResult refused = ConnectAndLogin({kHost, port, "admin", "secret"});
  EXPECT_FALSE(refused.server);
  EXPECT_EQ(LogLines("open messagebox").size(), 1u);
  EXPECT_FALSE(frontend_.LastMessage().empty());
}

TEST_F(ServerLoginTest, TheRestrictedNoticeShowsUntilItsBoxIsTicked) {
  // The notice's setting is stored under the host and user joined by a backslash.
  const std::string notifyKey = std::string(kHost) + "\\boss";
  // The first pass leaves the box unticked, so the notice stays "Yes"; the second ticks it, and it
  // turns to "No".
  for (const char* tick : {"0", "1"}) {
    frontend_.Expect(OstrelScriptedFrontend::Dialog({{CDlgLoginNotice::kCtlDoNotShow, tick}}, IDOK));
    ServerLoginResult result = Login("boss", "pw");
    ASSERT_TRUE(result.server) << frontend_.LastMessage();
    // A restricted administrator logs on with result 2, compared with 1 for the full one.
    EXPECT_EQ(result.loginResult, 2);
    EXPECT_EQ(OstrelGetProfileString(kProfileNotify, notifyKey, ""),
              std::string(tick) == "1" ? "No" : "Yes");
  }
  EXPECT_EQ(LogLines("open dialog Restricted Administrator").size(), 2u);
  ServerLoginResult quiet = Login("boss", "pw");
  ASSERT_TRUE(quiet.server);
  EXPECT_EQ(LogLines("open dialog").size(), 2u);  // no third notice
  // ScriptsLeft being false shows that every scripted answer was used.
  EXPECT_FALSE(frontend_.ScriptsLeft());
}

}  // namespace
