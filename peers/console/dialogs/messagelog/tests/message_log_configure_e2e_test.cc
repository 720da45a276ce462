// The message-log settings dialog on the scripted front end against a QorvServer.
#include "peers/console/dialogs/messagelog/dlg_message_log_configure.h"

#include "peers/console/dialogs/users/tests/dialog_fixture.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace qorvdlgs_test {
namespace {

using namespace qorvdlgs;
using Script = OstrelScriptedFrontend;

// The tests use only COstrelDialog members, so there is no need to cast to the concrete dialog
// type.
COstrelDialog& AsDialog(OstrelWindow& window) { return static_cast<COstrelDialog&>(window); }

class MessageLogConfigure : public DialogTest {
 protected:
  MessageLogConfigure() : DialogTest("monitoring.json") {}
};

TEST_F(MessageLogConfigure, ShowsTheServersSettingsAndStoresTheChanges) {
  // The dialog edits through `here`, and the result is checked through `there`, a separate
  // connection.
  SFCServer* here = Connect(server_, "127.0.0.1");
  SFCServer* there = Connect(server_, "localhost");
  ASSERT_TRUE(here && there);
  bool fileNameFollowsItsBox = false, othersFollowTheLog = false;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    // These expected values are the server's starting settings: 10000 entries and the file
    // MessageLog.txt.
    EXPECT_EQ(dialog.GetText(kLogMaxEntries), "10000");
    EXPECT_EQ(dialog.GetText(kLogFileName), "MessageLog.txt");
    dialog.UserSetText(kLogWriteFile, "0");
    fileNameFollowsItsBox = !dialog.Control(kLogFileName)->enabled;
    dialog.UserSetText(kLogEnabled, "0");
    othersFollowTheLog = !dialog.Control(kLogMaxEntries)->enabled &&
                         !dialog.Control(kLogWarnings)->enabled;
    dialog.UserSetText(kLogEnabled, "1");
    // Because the value is held at 1000000, OnOK's range check passes, and 1000000 is what the
    // server stores.
    dialog.UserSetText(kLogMaxEntries, "9999999");  // held at the spin limit
    dialog.UserSetText(kLogInformation, "0");
    dialog.UserButton(IDOK);
  });
  CDlgMessageLogConfigure dialog(here->GetMessageLog());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(fileNameFollowsItsBox);
  EXPECT_TRUE(othersFollowTheLog);

  SFCMessageLogSettings seen;
  ASSERT_EQ(there->GetMessageLog()->GetSettings(seen), 1) << SFCObject::GetLastError();
  EXPECT_EQ(seen.maxEntries, 1000000);
  EXPECT_EQ(seen.logInformation, 0);
  // The warnings box was never touched, so it keeps its starting value.
  EXPECT_EQ(seen.logWarnings, 1);
  EXPECT_EQ(seen.writeFile, 0);
  EXPECT_EQ(seen.fileName, "MessageLog.txt");
}

TEST_F(MessageLogConfigure, ARefusalOfTheServerIsShownAndTheDialogStaysOpen) {
  // Adds a restricted administrator through the server binary. The server refuses that account's
  // SetSettings.
  qorv_test::ProcessResult added = qorv_test::RunProcess(
      qorv_test::BinaryPath("QorvServer"),
      {"--data", DataDir().string(), "--add-admin", "clerk", "pw", "--restricted"});
  ASSERT_EQ(added.exitCode, 0) << added.out;
  SFCServer* clerk = Connect(server_, "127.0.0.1", "clerk", "pw");
  ASSERT_NE(clerk, nullptr);
  bool stayedOpen = false;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    dialog.UserSetText(kLogMaxEntries, "50");
    // The server's refusal raises an error box, which the expectation at the end of the script
    // answers. The dialog stays open until Cancel.
    dialog.UserButton(IDOK);
    stayedOpen = dialog.IsOpen();
    dialog.UserButton(IDCANCEL);
  });
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  CDlgMessageLogConfigure dialog(clerk->GetMessageLog());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(Frontend().LastMessage().empty());
  SFCMessageLogSettings kept;
  ASSERT_EQ(clerk->GetMessageLog()->GetSettings(kept), 1);
  // The count still has its starting value, so the refused change was not stored.
  EXPECT_EQ(kept.maxEntries, 10000);
}

}  // namespace
}  // namespace qorvdlgs_test
