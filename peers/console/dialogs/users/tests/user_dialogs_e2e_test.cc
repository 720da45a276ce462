// The organization, user, package and restore dialogs on the scripted front end,
// storing on a QorvServer; a second connection reads what they stored.
#include "peers/console/dialogs/users/dlg_user_modify.h"

#include <filesystem>
#include <fstream>

#include "peers/console/dialogs/users/dlg_organisation_modify.h"
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"
#include "peers/console/dialogs/users/dlg_user_restore.h"
#include "peers/console/dialogs/users/tests/dialog_fixture.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_org_node.h"

namespace qorvdlgs_test {
namespace {

using namespace qorvdlgs;
using Script = OstrelScriptedFrontend;
namespace fs = std::filesystem;

// The front end hands each script an OstrelWindow; the dialogs under test are COstrelDialogs, so
// an unchecked downcast is used.
COstrelDialog& AsDialog(OstrelWindow& window) { return static_cast<COstrelDialog&>(window); }

class UserDialogs : public DialogTest {
 protected:
  UserDialogs() : DialogTest("organizations.json") {}
  // Two connections to the same server under different host names: the tests change through here_,
  // and Seen reads through there_, which made none of the changes.
  void SetUp() override {
    DialogTest::SetUp();
    here_ = Connect(server_, "127.0.0.1");
    there_ = Connect(server_, "localhost");
    ASSERT_TRUE(here_ && there_);
    root_ = here_->GetMyOrganization();
  }

  // What the second connection reads of node `name`.
  SFCOrgNode* Seen(const std::string& name) {
    // The second connection refreshes first, so it reads what the first has stored rather than its
    // own cached tree.
    EXPECT_EQ(there_->GetMyOrganization()->Refresh(), 1);
    return there_->GetMyOrganization()->FindNode(name);
  }

  // Adds a user through the new-user dialog with the values given.
  SFCUser* NewUser(const std::string& name, SFCOrganization* organization) {
    // The user starts without a name; the dialog fills it in.
    auto user = std::make_unique<SFCUser>(here_->GetConid(), "", 1);
    CUserEnv env(nullptr, organization, nullptr);
    // The script types the name and a matching password and confirmation, then presses OK.
    Frontend().Expect(Script::Dialog({{kUserName, name}, {kUserPassword, "pw"},
                                      {kUserConfirm, "pw"}}, IDOK));
    CDlgUserModify dialog(here_, user.get(), &env, CDlgUserModify::kNew);
    // On any result other than IDOK, the unique_ptr deletes the unstored user.
    if (dialog.DoModal() != IDOK) return nullptr;
    // IDOK means the environment took the user over, so ownership is released rather than the user
    // deleted.
    return user.release();  // the tree's now
  }

  SFCServer* here_ = nullptr;
  SFCServer* there_ = nullptr;
  SFCOrganization* root_ = nullptr;
};

TEST_F(UserDialogs, NewOrganizationRefusesABlankNameThenStoresUnderItsParent) {
  auto sales = std::make_unique<SFCOrganization>(here_->GetConid(), "");
  COrganizationEnv env(nullptr, root_);
  bool stayedOpen = false, usersHidden = false;
  // The script plays the user: a blank name must be refused with the dialog still open, then "
  // Sales " is entered, which must be stored trimmed.
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    EXPECT_EQ(dialog.Caption(), "New Organization");
    EXPECT_EQ(dialog.GetText(kOrgParent), root_->GetName());
    // For a new organization, the control that acts on all its users is hidden.
    usersHidden = !dialog.Control(kOrgActive)->visible;
    dialog.UserSetText(kOrgName, "   ");
    dialog.UserButton(IDOK);
    stayedOpen = dialog.IsOpen();
    dialog.UserSetText(kOrgName, " Sales ");
    dialog.UserButton(IDOK);
  });
  // Answers the error box of the blank-name refusal, which is raised inside the first OK press.
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  CDlgOrganisationModify dialog(sales.get(), &env, CDlgOrganisationModify::kNew);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  sales.release();  // taken over by the tree
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(usersHidden);
  SFCOrgNode* seen = Seen("Sales");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->GetName(), "Sales");
  EXPECT_EQ(seen->GetType(), SFCOrgNode::kOrganization);
}

TEST_F(UserDialogs, OrganizationPropertiesShowTheServersRefusalThenDeactivateAllUsers) {
  auto* sales = new SFCOrganization(here_->GetConid(), "Sales");
  auto* support = new SFCOrganization(here_->GetConid(), "Support");
  ASSERT_EQ(root_->Add(sales), 1);
  ASSERT_EQ(root_->Add(support), 1);
  ASSERT_NE(NewUser("ann", sales), nullptr);

  std::string refusal;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    EXPECT_EQ(dialog.Caption(), "Properties of Sales");
    // A sibling already has this name; the server refuses it, and the dialog shows the refusal and
    // stays open.
    dialog.UserSetText(kOrgName, "Support");  // taken: the server refuses
    dialog.UserButton(IDOK);
    refusal = Frontend().LastMessage();
    dialog.UserSetText(kOrgName, "East");
    // Value 2 of the active control means deactivate all users.
    dialog.UserSetText(kOrgActive, "2");
    dialog.UserButton(IDOK);
  });
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  // In properties mode, no environment is needed.
  CDlgOrganisationModify dialog(sales, nullptr, CDlgOrganisationModify::kProperties);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_NE(refusal.find("Support"), std::string::npos) << refusal;
  EXPECT_EQ(sales->GetName(), "East");
  auto* ann = dynamic_cast<SFCUser*>(Seen("ann"));
  ASSERT_NE(ann, nullptr);
  // ann is seen under her renamed parent, and deactivated, through the second connection.
  EXPECT_EQ(ann->GetParent()->GetName(), "East");
  EXPECT_EQ(ann->GetActive(), 0);
}

TEST_F(UserDialogs, NewUserChecksItsPasswordThenStoresWithTheValuesChosen) {
  auto bob = std::make_unique<SFCUser>(here_->GetConid(), "", 1);
  CUserEnv env(nullptr, root_, nullptr);
  std::string refusal;
  std::string offered;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    // The password must be typed into a masked control.
    EXPECT_EQ(dialog.Control(kUserPassword)->tmpl.kind, OstrelControlKind::kPassword);
    // Read before anything is chosen: what the configuration control offers for a new user.
    offered = dialog.GetText(kUserConfiguration);
    dialog.UserSetText(kUserName, "bob");
    dialog.UserSetText(kUserPassword, "one");
    // A differing confirmation is refused before anything is stored; the dialog stays open for the
    // corrected value.
    dialog.UserSetText(kUserConfirm, "two");
    dialog.UserButton(IDOK);
    refusal = Frontend().LastMessage();
    dialog.UserSetText(kUserConfirm, "one");
    // Active off and protected on, so the stored flags differ from the defaults.
    dialog.UserSetText(kUserActive, "0");
    dialog.UserSetText(kUserProtected, "1");
    dialog.UserButton(IDOK);
  });
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  CDlgUserModify dialog(here_, bob.get(), &env, CDlgUserModify::kNew);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  bob.release();
  EXPECT_EQ(refusal, "The password and its confirmation differ.");
  EXPECT_EQ(offered, "Default") << "the server's default configuration is offered";
  auto* seen = dynamic_cast<SFCUser*>(Seen("bob"));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->GetPassword(), "one");
  EXPECT_EQ(seen->GetConfig(), "Default");
  EXPECT_EQ(seen->GetActive(), 0);
  EXPECT_EQ(seen->GetProtected(), 1);
}

// The name differs from the stored "carl" only in case, and the store is still refused; after
// Cancel the user is not stored, and the unique_ptr deletes it.
TEST_F(UserDialogs, NewUserOfATakenNameStaysWithTheCaller) {
  ASSERT_NE(NewUser("carl", root_), nullptr);
  auto again = std::make_unique<SFCUser>(here_->GetConid(), "", 1);
  CUserEnv env(nullptr, root_, nullptr);
  std::string refusal;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    dialog.UserSetText(kUserName, "CARL");
    dialog.UserButton(IDOK);
    refusal = Frontend().LastMessage();
    dialog.UserButton(IDCANCEL);
  });
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  CDlgUserModify dialog(here_, again.get(), &env, CDlgUserModify::kNew);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(refusal.empty());
  EXPECT_EQ(again->IsStored(), 0);
}

TEST_F(UserDialogs, UserPropertiesShowTheRecordAndStoreRenamePasswordAndFlags) {
  SFCUser* dora = NewUser("dora", root_);
  ASSERT_NE(dora, nullptr);
  // The environment names dora as the current user, so the dialog shows and stores her properties.
  CUserEnv env(nullptr, root_, dora);
  std::vector<std::vector<std::string>> details;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    // The details list is captured as rows of label and value, and checked after the dialog
    // closes.
    details = dialog.Control(kUserDetails)->rows;
    EXPECT_EQ(dialog.GetText(kUserPassword), "") << "the password is not shown";
    EXPECT_EQ(dialog.GetText(kUserActive), "1");
    dialog.UserSetText(kUserName, "dorothy");
    dialog.UserSetText(kUserPassword, "new");
    dialog.UserSetText(kUserConfirm, "new");
    dialog.UserSetText(kUserProtected, "1");
    dialog.UserButton(IDOK);
  });
  CDlgUserModify dialog(here_, dora, &env, CDlgUserModify::kProperties);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  auto row = [&](const std::string& label) {
    for (const auto& r : details) {
      if (r.size() == 2 && r[0] == label) return r[1];
    }
    return std::string("<none>");
  };
  // A user just added has neither logged in nor been backed up.
  EXPECT_EQ(row("Last login"), "Never");
  EXPECT_EQ(row("Last backup"), "Never");
  EXPECT_EQ(row("Organization"), root_->GetName());
  EXPECT_EQ(row("User ID"), std::to_string(dora->GetID()));
  EXPECT_EQ(row("Moved to another server"), "No");
  auto* seen = dynamic_cast<SFCUser*>(Seen("dorothy"));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->GetPassword(), "new");
  EXPECT_EQ(seen->GetProtected(), 1);
  // The active flag was not touched, so it keeps the value the user was stored with.
  EXPECT_EQ(seen->GetActive(), 1);
}

TEST_F(UserDialogs, PackageDialogGivesThePathChosenAndRefusesNone) {
  struct Case {
    int type;
    const char* typed;
    int result;
    const char* path;
    const char* caption;
  };
  // Type 7 is none the dialog knows, so DoModal returns IDCANCEL without showing anything; no
  // script is queued for it, and ScriptsLeft at the end confirms that every queued script was
  // used.
  const Case kCases[] = {
      {CDlgUserExportCfg::kImport, "  Exports\\carol ", IDOK, "Exports\\carol", "Import User"},
      {CDlgUserExportCfg::kExport, "Copies\\dora", IDOK, "Copies\\dora", "Export User Data"},
      {7, "x", IDCANCEL, "", ""},
  };
  for (const Case& c : kCases) {
    std::string caption;
    if (c.result == IDOK) {
      Frontend().Expect([&](OstrelWindow& window) {
        COstrelDialog& dialog = AsDialog(window);
        caption = dialog.Caption();
        // An empty path is refused; the queued box answers the refusal while OK is handled.
        dialog.UserSetText(kExportPath, "");
        dialog.UserButton(IDOK);  // refused: the error box is answered inside
        // The typed path is stored trimmed: "  Exports\\carol " becomes "Exports\\carol".
        dialog.UserSetText(kExportPath, c.typed);
        dialog.UserButton(IDOK);
      });
      Frontend().Expect(Script::AnswerMessageBox(IDOK));
    }
    CDlgUserExportCfg dialog(c.type);
    EXPECT_EQ(dialog.DoModal(), c.result) << c.type;
    if (c.result == IDOK) {
      EXPECT_EQ(dialog.GetPath(), c.path);
      EXPECT_EQ(caption, c.caption);
      // The refusal is the last message, since no other box appears afterwards.
      EXPECT_EQ(Frontend().LastMessage(), "Enter a folder on the server.");
    }
  }
  EXPECT_FALSE(Frontend().ScriptsLeft());
}

TEST_F(UserDialogs, RestoreRunsOnTheServerWithProgressAndAsksAboutAnExistingFile) {
  SFCUser* erin = NewUser("erin", root_);
  ASSERT_NE(erin, nullptr);
  // erin has a backed-up docs/a.txt, and the target Restore\erin already holds an a.txt with "old"
  // in it, so the restore has to ask about it.
  fs::path files = fs::path(DataDir()) / "Users" / "erin" / "docs";
  fs::create_directories(files);
  std::ofstream(files / "a.txt") << "A1";
  fs::path target = fs::path(DataDir()) / "Restore" / "erin";
  fs::create_directories(target);
  std::ofstream(target / "a.txt") << "old";

  std::string dateRefusal;
  bool dateEnabledAfterTick = false;
  Frontend().Expect([&](OstrelWindow& window) {
    COstrelDialog& dialog = AsDialog(window);
    EXPECT_EQ(dialog.GetText(kRestoreTarget), "Restore\\erin");
    EXPECT_FALSE(dialog.Control(kRestoreDate)->enabled);
    dialog.UserSetText(kRestoreSource, "docs");
    // Ticking the box goes through OnChange, which enables the date field.
    dialog.UserSetText(kRestoreByDate, "1");
    dateEnabledAfterTick = dialog.Control(kRestoreDate)->enabled;
    // 30 February is refused by ParseDate; the first queued box answers the error.
    dialog.UserSetText(kRestoreDate, "2024-02-30");
    dialog.UserButton(IDOK);
    dateRefusal = Frontend().LastMessage();
    // Unticking drops the date, so the second OK runs the restore unfiltered.
    dialog.UserSetText(kRestoreByDate, "0");
    // The overwrite choice is still 0 (ask), so the server asks about a.txt, and the second queued
    // box answers No.
    dialog.UserButton(IDOK);  // runs: the prompt about a.txt is answered No
  });
  Frontend().Expect(Script::AnswerMessageBox(IDOK));
  Frontend().Expect(Script::AnswerMessageBox(IDNO));
  CDlgUserRestore dialog(here_, erin);
  ASSERT_EQ(dialog.DoModal(), IDOK) << SFCObject::GetLastError();
  EXPECT_TRUE(dateEnabledAfterTick);
  EXPECT_NE(dateRefusal.find("year-month-day"), std::string::npos) << dateRefusal;
  // The last message is the question about replacing the file, which names it.
  EXPECT_NE(Frontend().LastMessage().find("a.txt"), std::string::npos) << Frontend().LastMessage();
  std::ifstream kept(target / "a.txt");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old") << "answered No: the file stays";
  bool progressShown = false;
  for (const std::string& line : Frontend().Log()) {
    // Matches the prefix only: the log line starts with the title that OnOK gave the window.
    progressShown = progressShown || line.rfind("open progress Restore erin", 0) == 0;
  }
  EXPECT_TRUE(progressShown);
}

TEST(RestoreDate, ParsesADayIntoItsLastSecond) {
  struct Case {
    const char* text;
    bool ok;
    unsigned long dos;
  };
  // 2024-03-31 23:59:58: (44 << 25) | (3 << 21) | (31 << 16) | (23 << 11) | (59 << 5) | 29.
  const unsigned long kMarch31 = (44ul << 25) | (3ul << 21) | (31ul << 16) | (23ul << 11) |
                                 (59ul << 5) | 29ul;
  // Refused in turn: a day February lacks, a year before 1980, a year after 2107, a trailing
  // character, no fields at all, and day-first with dots.
  const Case kCases[] = {
      {"2024-03-31", true, kMarch31}, {"2024-02-30", false, 0}, {"1979-12-31", false, 0},
      {"2108-01-01", false, 0},       {"2024-3-31x", false, 0}, {"", false, 0},
      {"31.03.2024", false, 0},
  };
  for (const Case& c : kCases) {
    unsigned long dos = 0;
    EXPECT_EQ(CDlgUserRestore::ParseDate(c.text, dos), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(dos, c.dos) << c.text;
    }
  }
}

}  // namespace
}  // namespace qorvdlgs_test
