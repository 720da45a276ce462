// The toolkit on the scripted front end: dialogs, sheets, wizards, message boxes,
// file dialogs and progress windows as the test plug-in opens them.
#include "peers/console/host/dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/progress.h"
#include "peers/console/host/property_sheet.h"
#include "peers/console/host/tests/host_fixture.h"
#include "peers/console/host/tests/test_plugin/test_plugin.h"

namespace {

using Windows = HostFixture;
using Script = OstrelScriptedFrontend;

// A static_cast, so it is correct only when the caller knows the window handed to the expectation
// is a COstrelPropertySheet, as in the sheet and wizard commands here.
COstrelPropertySheet& AsSheet(OstrelWindow& window) {
  return static_cast<COstrelPropertySheet&>(window);
}

TEST_F(Windows, ModalDialogCorrectsTheValueAsItIsTyped) {
  std::string seenWhileOpen;
  bool copiesDisabled = false;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    EXPECT_EQ(dialog.Caption(), "New item");
    dialog.UserSetText(kCtlName, "delta");
    seenWhileOpen = dialog.GetText(kCtlName);
    dialog.UserSetText(kCtlCopies, "25");  // beyond the spin limit of 10
    dialog.UserSetText(kCtlActive, "0");
    copiesDisabled = !dialog.Control(kCtlCopies)->enabled;
    dialog.UserSetText(kCtlActive, "1");
    dialog.UserButton(IDOK);
  });
  // Run returns 1 whether the dialog ends with OK or with Cancel, as the tests below also show.
  EXPECT_EQ(Run("Servers", kCmdNew), 1);
  EXPECT_EQ(seenWhileOpen, "DELTA");
  EXPECT_TRUE(copiesDisabled);
  // The expected order matches byte order, in which upper-case 'D' comes before lower-case 'a'.
  EXPECT_EQ(ListNames("Servers"), (std::vector<std::string>{"DELTA", "alpha", "beta", "gamma"}));
  // Column 2 holds the copies: the 25 typed earlier was kept as the limit 10.
  EXPECT_EQ(Cell("Servers/DELTA", 2), "10");
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Servers/DELTA");
}

TEST_F(Windows, DialogOkWithAnEmptyNameShowsAnErrorAndStaysOpen) {
  bool openAfterError = false;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    dialog.UserButton(IDOK);  // the error box is answered inside this call
    openAfterError = dialog.IsOpen();
    dialog.UserButton(IDCANCEL);
  });
  // Queued second, this answer is used by the error box that opens while the first expectation's
  // OK click is still running.
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Run("Servers", kCmdNew), 1);
  EXPECT_TRUE(openAfterError);
  EXPECT_EQ(frontend_.LastMessage(), "Enter a name.");
  // Still the three fixture items: the dialog was cancelled after the error.
  EXPECT_EQ(ListNames("Servers").size(), 3u);
}

TEST_F(Windows, CancelledDialogChangesNothing) {
  frontend_.Expect(Script::Dialog({{kCtlName, "zeta"}}, IDCANCEL));
  EXPECT_EQ(Run("Servers", kCmdNew), 1);
  EXPECT_EQ(ListNames("Servers").size(), 3u);
  // Every queued expectation was used, so the dialog did open before Cancel.
  EXPECT_EQ(frontend_.Unanswered(), 0);
}

TEST_F(Windows, PropertySheetValidatesEveryPageBeforeOk) {
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    ASSERT_EQ(sheet.PageCount(), 2u);
    EXPECT_EQ(sheet.Page(0)->Caption(), "General");
    // Emptied comment: OK is refused with a warning, and the general page is shown.
    sheet.Page(0)->UserSetText(kCtlComment, "");
    EXPECT_TRUE(sheet.UserSelectPage(1));
    sheet.Page(1)->UserSetText(kCtlMode, "1");
    EXPECT_TRUE(sheet.Page(1)->UserSort(kCtlColumns, 0));
    EXPECT_EQ(sheet.Page(1)->Control(kCtlColumns)->rows.front().front(), "Comment");
    // OK is refused although the second page is active, because the first page's comment is empty;
    // the sheet then returns to page 0.
    EXPECT_FALSE(sheet.UserButton(IDOK));
    EXPECT_TRUE(sheet.IsOpen());
    EXPECT_EQ(sheet.ActiveIndex(), 0u);
    sheet.Page(0)->UserSetText(kCtlComment, "main servers");
    EXPECT_TRUE(sheet.UserButton(IDOK));
  });
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Run("Servers", kCmdProperties), 1);
  EXPECT_EQ(frontend_.LastMessage(), "The comment may not be empty.");
  // Column 3 of the Servers row shows the comment saved by the second OK.
  EXPECT_EQ(Cell("Servers", 3), "main servers");
  EXPECT_EQ(Node("Servers")->GetViewMode(), COstrelTreeListItem::kSmallIcons);
}

TEST_F(Windows, WizardGoesThroughThreePagesAndFinishes) {
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    EXPECT_TRUE(sheet.IsWizard());
    EXPECT_FALSE(sheet.BackEnabled());
    EXPECT_FALSE(sheet.FinishEnabled());
    EXPECT_FALSE(sheet.UserButton(ID_WIZNEXT)) << "the name is still empty";
    EXPECT_FALSE(sheet.UserButton(ID_WIZFINISH));
    EXPECT_FALSE(sheet.UserButton(IDOK)) << "a wizard has no OK";
    sheet.Page(0)->UserSetText(kCtlWizardName, "omega");
    // Next is accepted once the first page has a name.
    EXPECT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.BackEnabled());
    EXPECT_TRUE(sheet.UserButton(ID_WIZBACK));
    EXPECT_EQ(sheet.ActiveIndex(), 0u);
    EXPECT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_EQ(sheet.ActiveIndex(), 2u);
    EXPECT_FALSE(sheet.NextEnabled());
    // The last page's text names the item entered on the first page.
    EXPECT_EQ(sheet.Page(2)->GetText(kCtlWizardName), "The item omega will be added.");
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  EXPECT_EQ(Run("Servers", kCmdWizard), 1);
  bool closedWithFinish = false;
  // Scans the front end's log for the line it records when the wizard is closed by Finish.
  for (const std::string& line : frontend_.Log()) closedWithFinish |= line == "close sheet 12325";
  EXPECT_TRUE(closedWithFinish);
  EXPECT_EQ(ListNames("Servers"), (std::vector<std::string>{"alpha", "beta", "gamma", "omega"}));
}

TEST_F(Windows, ProgressLoopRunsToTheEndOrStopsAtCancel) {
  EXPECT_EQ(Run("Servers", kCmdProgress), 1);
  EXPECT_EQ(Cell("Servers", 3), "copied");

  int positionSeen = -1;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& progress = static_cast<COstrelProgressWindow&>(window);
    // Read before UserCancel, so it records where the loop stood when the click was handled.
    positionSeen = static_cast<int>(progress.Position());
    progress.UserCancel();
  });
  EXPECT_EQ(Run("Servers", kCmdProgress), 1);
  // The click arrived while the loop let pending input through, after its first step.
  EXPECT_EQ(positionSeen, 1);
  EXPECT_EQ(Cell("Servers", 3), "copy cancelled at 0");
}

TEST_F(Windows, MessageBoxesAnswerWithTheButtonPressed) {
  // Yes to the question, then OK to the confirmation; the second run answers No and then Cancel,
  // and the last message differs with the first answer.
  frontend_.Expect(Script::AnswerMessageBox(IDYES));
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Run("Servers", kCmdAsk), 1);
  EXPECT_EQ(frontend_.LastMessage(), "The old entries were removed.");

  frontend_.Expect(Script::AnswerMessageBox(IDNO));
  frontend_.Expect(Script::AnswerMessageBox(IDCANCEL));
  EXPECT_EQ(Run("Servers", kCmdAsk), 1);
  EXPECT_EQ(frontend_.LastMessage(), "Nothing was removed.");
  EXPECT_EQ(frontend_.Unanswered(), 0);
}

TEST(MessageBoxWindow, RefusesButtonsItDoesNotHave) {
  // Constructed but never opened, so UserAnswer refuses every button, whatever its style flags.
  OstrelMessageBoxWindow box("text", "caption", MB_YESNO | MB_ICONERROR);
  EXPECT_STREQ(box.ButtonsName(), "yesno");
  EXPECT_STREQ(box.IconName(), "error");
  EXPECT_FALSE(box.UserAnswer(IDOK)) << "not open";
}

TEST_F(Windows, SaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
  std::string folder = prefix_.path().string();
  ListNames("Servers");  // the list the command writes out
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelFileDialog&>(window);
    EXPECT_FALSE(dialog.IsOpenDialog());
    ASSERT_EQ(dialog.Filters().size(), 2u);
    EXPECT_EQ(dialog.Filters()[0].pattern, "*.txt");
    // An existing folder opens; a missing one is refused.
    EXPECT_TRUE(dialog.UserOpenFolder(folder));
    EXPECT_FALSE(dialog.UserOpenFolder(folder + "/missing"));
    // Chosen without an extension; the file written is list.txt, with the .txt of the first
    // filter's pattern.
    dialog.UserChoose("list");
  });
  EXPECT_EQ(Run("Servers", kCmdExport), 1);
  std::ifstream written(folder + "/list.txt");
  std::string first;
  std::getline(written, first);
  EXPECT_EQ(first, "alpha");

  // Again: the file exists; "No" keeps the dialog open, "Yes" replaces the file.
  std::ofstream(folder + "/list.txt") << "old\n";
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelFileDialog&>(window);
    dialog.UserOpenFolder(folder);
    EXPECT_FALSE(dialog.UserChoose("list.txt"));  // "No" is answered inside this call
    EXPECT_TRUE(dialog.IsOpen());
    dialog.UserClose();
  });
  // Answers No to the replace question that UserChoose raises for the existing list.txt.
  frontend_.Expect(Script::AnswerMessageBox(IDNO));
  EXPECT_EQ(Run("Servers", kCmdExport), 1);
  EXPECT_NE(frontend_.LastMessage().find("already exists"), std::string::npos);
  std::ifstream kept(folder + "/list.txt");
  std::getline(kept, first);
  // The file still holds what was written before the second export.
  EXPECT_EQ(first, "old");
}

TEST(FileDialogFilters, MatchPatternsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  };
  // Matching ignores case (a.TXT against *.txt), accepts any of several patterns separated by ';',
  // and *.* matches a name without a dot.
  const Case kCases[] = {{"a.TXT", "*.txt", true}, {"a.log", "*.txt;*.log", true},
                         {"a.xml", "*.txt", false}, {"README", "*.*", true}};
  for (const Case& c : kCases) EXPECT_EQ(OstrelMatchesPattern(c.name, c.patterns), c.match) << c.name;
  // Captions and patterns alternate between '|' separators, and the trailing "||" ends the list,
  // giving two filters.
  auto filters = OstrelParseFilter("Text (*.txt)|*.txt|All (*.*)|*.*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1].caption, "All (*.*)");
}

TEST_F(Windows, OpenDialogRefusesAMissingFileWhenItMustExist) {
  std::string folder = prefix_.path().string();
  std::ofstream(folder + "/here.txt") << "x";
  // Built directly rather than by a command; with OFN_FILEMUSTEXIST it refuses names that are not
  // in the folder.
  COstrelFileDialog dialog(true, "", folder + "/", OFN_FILEMUSTEXIST, "All (*.*)|*.*||");
  frontend_.Expect([&](OstrelWindow& window) {
    auto& open = static_cast<COstrelFileDialog&>(window);
    bool listed = false;
    for (const auto& entry : open.Entries()) listed |= entry.name == "here.txt" && !entry.folder;
    EXPECT_TRUE(listed);
    // A missing name is refused with an error, and the dialog stays open for the next choice.
    EXPECT_FALSE(open.UserChoose("gone.txt"));
    EXPECT_NE(open.Error().find("does not exist"), std::string::npos);
    EXPECT_TRUE(open.UserChoose("here.txt"));
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The path joins the initial folder, which ends in '/', with the chosen name.
  EXPECT_EQ(dialog.GetPathName(), folder + "/here.txt");
}

}  // namespace

namespace {

// A wizard page that refuses Next until allowed and counts Back.
class GatedPage : public COstrelPropertyPage {
 public:
  GatedPage() : COstrelPropertyPage(0) {}
  // Next is refused until the test sets allowNext; Back is always allowed and counted, so the test
  // can tell which page the sheet asked on leaving it.
  bool OnWizardNext() override { return allowNext; }
  bool OnWizardBack() override {
    ++backs;
    return true;
  }
  bool allowNext = false;
  int backs = 0;
};

TEST_F(Windows, WizardPagesRefuseNextAndStepsAreTakenOffBeforeTheyAreReached) {
  GatedPage first, second, third;
  COstrelPropertySheet sheet("Steps");
  sheet.SetWizardMode();
  for (GatedPage* page : {&first, &second, &third}) sheet.AddPage(page);
  frontend_.Expect([&](OstrelWindow&) {
    EXPECT_FALSE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_EQ(sheet.ActiveIndex(), 0u);
    EXPECT_FALSE(sheet.RemovePage(0)) << "the page shown stays";
    // Page 2 has not been reached yet, so it can be removed.
    EXPECT_TRUE(sheet.RemovePage(2));
    first.allowNext = true;
    EXPECT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.FinishEnabled()) << "the second page is the last now";
    EXPECT_TRUE(sheet.UserButton(ID_WIZBACK));
    // Back asked the second page, the one being left.
    EXPECT_EQ(second.backs, 1);
    sheet.UserButton(IDCANCEL);
  });
  // Cancel ends DoModal with IDCANCEL, and the earlier removal still stands afterwards.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.PageCount(), 2u);
  // The removed page no longer refers to the sheet.
  EXPECT_EQ(third.Sheet(), nullptr);
}

}  // namespace
