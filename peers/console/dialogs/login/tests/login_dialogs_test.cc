/*
 * Runs CDlgLogin and CDlgLoginNotice on the scripted front end with the English login resources.
 * The cases covered are: preset values are shown and the answers read back, a blank user name is
 * refused while the dialog stays open, Cancel leaves the presets, and the notice records its box
 * for each tick and button.
 */
#include "peers/console/dialogs/login/dlg_login.h"

#include "peers/console/dialogs/login/dlg_login_notice.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/host/message_box.h"

namespace {

class LoginDialogsTest : public DialogFixture {
 protected:
  // Captions and message texts below are compared with the strings in this resource file.
  LoginDialogsTest() : DialogFixture({"plugin/resources/enu/dialogs_login.json"}) {}
};

TEST_F(LoginDialogsTest, PresetValuesAreShownAndTheAnswersRead) {
  std::string shownUser, shownPassword, shownServer;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<CDlgLogin&>(window);
    shownServer = dialog.GetText(CDlgLogin::kCtlServer);
    shownUser = dialog.GetText(CDlgLogin::kCtlUser);
    shownPassword = dialog.GetText(CDlgLogin::kCtlPassword);
    dialog.UserSetText(CDlgLogin::kCtlPassword, "s3cret");
    dialog.UserSetText(CDlgLogin::kCtlRemember, "1");
    dialog.UserButton(IDOK);
  });
  CDlgLogin dialog("SRV1", "admin", "");
  // The caption is already available before DoModal, because the template loads in the
  // constructor.
  EXPECT_EQ(dialog.Caption(), "Log On to Server");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shownServer, "SRV1");
  EXPECT_EQ(shownUser, "admin");
  EXPECT_EQ(shownPassword, "");
  EXPECT_EQ(dialog.GetUser(), "admin");
  EXPECT_EQ(dialog.GetPassword(), "s3cret");
  EXPECT_TRUE(dialog.GetRemember());
}

TEST_F(LoginDialogsTest, RememberIsOffUnlessTicked) {
  // Only the password is typed, so the untouched remember box stays unticked.
  frontend_.Expect(OstrelScriptedFrontend::Dialog({{CDlgLogin::kCtlPassword, "pw"}}, IDOK));
  CDlgLogin dialog("SRV1", "admin", "old");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPassword(), "pw");
  EXPECT_FALSE(dialog.GetRemember());
}

TEST_F(LoginDialogsTest, ABlankUserNameIsRefusedAndTheDialogStaysOpen) {
  frontend_.Expect([](OstrelWindow& window) {
    auto& dialog = static_cast<CDlgLogin&>(window);
    // Two spaces count as no name, because OnOK treats any run of spaces and tabs as blank.
    dialog.UserSetText(CDlgLogin::kCtlUser, "  ");
    dialog.UserButton(IDOK);  // refused: the warning below answers, the dialog stays
    EXPECT_TRUE(dialog.IsOpen());
    dialog.UserSetText(CDlgLogin::kCtlUser, "root");
    dialog.UserButton(IDOK);
  });
  // Used up by the warning from the refused OK.
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  CDlgLogin dialog("SRV1", "", "");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetUser(), "root");
  EXPECT_EQ(frontend_.LastMessage(), "Enter the user name of an administrator of this server.");
}

TEST_F(LoginDialogsTest, CancelGivesCancel) {
  frontend_.Expect(OstrelScriptedFrontend::Dialog({{CDlgLogin::kCtlUser, "x"}}, IDCANCEL));
  CDlgLogin dialog("SRV1", "admin", "");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Cancel does not run OnOK, so the preset user name stays.
  EXPECT_EQ(dialog.GetUser(), "admin");  // the typed name is not taken
}

TEST_F(LoginDialogsTest, NoticeReportsItsBoxWhicheverWayItIsClosed) {
  struct Case {
    const char* tick;
    int button;
    bool doNotShowAgain;
  };
  // Four cases: each state of the box with each closing button.
  const Case kCases[] = {{"1", IDOK, true}, {"0", IDOK, false}, {"1", IDCANCEL, true},
                         {"0", IDCANCEL, false}};
  for (const Case& c : kCases) {
    std::string notice;
    frontend_.Expect([&](OstrelWindow& window) {
      auto& dialog = static_cast<CDlgLoginNotice&>(window);
      // The notice text is read from the control's template label.
      notice = dialog.Control(CDlgLoginNotice::kCtlNotice)->tmpl.label;
      EXPECT_EQ(dialog.GetText(CDlgLoginNotice::kCtlServer), "boss @ SRV1");
      dialog.UserSetText(CDlgLoginNotice::kCtlDoNotShow, c.tick);
      dialog.UserButton(c.button);
    });
    CDlgLoginNotice dialog("SRV1", "boss");
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(dialog.GetDoNotShowAgain(), c.doNotShowAgain) << c.tick << " " << c.button;
    EXPECT_NE(notice.find("restricted"), std::string::npos);
  }
}

}  // namespace
