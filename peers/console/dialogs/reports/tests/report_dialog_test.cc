/*
 * Drives the report options dialog through the scripted front end. Each TEST_F queues what the
 * user does while the dialog is open, runs DoModal, and inspects the public answers or GetOptions.
 * The fixture loads the reports' English resource fragment, so titles and refusal messages are the
 * real resource texts. ReportDateFromIsoTest checks the date conversion on its own.
 */
#include "peers/console/dialogs/reports/dlg_organisation_report.h"

#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/host/message_box.h"

namespace {

using Dlg = CDlgOrganisationReport;

class ReportDialogTest : public DialogFixture {
 protected:
  ReportDialogTest() : DialogFixture({"plugin/resources/enu/dialogs_reports.json"}) {}

  // Runs the dialog for `kind` with `values` typed in, then OK.
  int Run(Dlg& dialog, std::vector<std::pair<int, std::string>> values) {
    // The script types each value into its control and then presses OK; DoModal returns what the
    // dialog ended with.
    frontend_.Expect(OstrelScriptedFrontend::Dialog(std::move(values), IDOK));
    return dialog.DoModal();
  }
};

TEST(ReportDateFromIsoTest, OnlyRealDatesConvert) {
  struct Case {
    const char* iso;
    const char* expected;  // nullptr: refused
  };
  // 2024 is a leap year, but 2025-02-29 and 2026-04-31 roll into the next month and 2026-13-01
  // into the next year, so mktime's change refuses them; a trailing x or day-first text fails the
  // parse itself.
  const Case kCases[] = {{"2026-12-01", "01,12,2026"}, {"2024-02-29", "29,02,2024"},
                         {"2025-02-29", nullptr},      {"2026-13-01", nullptr},
                         {"2026-04-31", nullptr},      {"", nullptr},
                         {"2026-12-01x", nullptr},     {"1,12,2026", nullptr}};
  for (const Case& c : kCases) {
    std::string out;
    bool ok = ReportDateFromIso(c.iso, out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.iso;
    if (c.expected) {
      EXPECT_EQ(out, c.expected) << c.iso;
    }
  }
}

TEST_F(ReportDialogTest, EachReportShowsItsOwnOptions) {
  struct Case {
    ReportKind kind;
    bool files, logins, sizes;
    const char* title;
  };
  const Case kCases[] = {
      {ReportKind::kOrganization, false, false, false, "Organization Report"},
      {ReportKind::kChangedFiles, true, false, false, "Changed Files Report"},
      {ReportKind::kActivity, false, true, false, "Activity Report"},
      {ReportKind::kApplications, false, true, false, "Applications Report"},
      {ReportKind::kServerStorage, false, false, true, "Server Storage Report"},
  };
  for (const Case& c : kCases) {
    // Runs while the dialog is open, checks which controls the kind shows, then cancels so the
    // loop can move on to the next kind.
    frontend_.Expect([&](OstrelWindow& window) {
      auto& dialog = static_cast<Dlg&>(window);
      EXPECT_EQ(dialog.GetText(Dlg::kCtlTitle), c.title);
      EXPECT_EQ(dialog.Control(Dlg::kCtlShowFiles)->visible, c.files) << c.title;
      EXPECT_EQ(dialog.Control(Dlg::kCtlShowLogins)->visible, c.logins) << c.title;
      EXPECT_EQ(dialog.Control(Dlg::kCtlRange)->visible, c.sizes) << c.title;
      EXPECT_EQ(dialog.Control(Dlg::kCtlSizeMax)->visible, c.sizes) << c.title;
      // Dates apply to every report; their fields only to a range of dates.
      EXPECT_TRUE(dialog.Control(Dlg::kCtlDates)->visible);
      // The dates start as kAllDates, so EnableRanges leaves the From field disabled.
      EXPECT_FALSE(dialog.Control(Dlg::kCtlFrom)->enabled);
      dialog.UserButton(IDCANCEL);
    });
    Dlg dialog(c.kind);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

TEST_F(ReportDialogTest, ARangeOfDatesIsHandedOverDayMonthYear) {
  Dlg dialog(ReportKind::kOrganization);
  // 3 is kBetweenDates; the ISO dates come back day first, separated by commas.
  ASSERT_EQ(Run(dialog, {{Dlg::kCtlDates, "3"}, {Dlg::kCtlFrom, "2026-12-01"},
                         {Dlg::kCtlTo, "2026-12-13"}}),
            IDOK);
  SFCReportOptions options = dialog.GetOptions();
  EXPECT_EQ(options.dateRange, 3);
  EXPECT_EQ(options.startDate, "01,12,2026");
  EXPECT_EQ(options.endDate, "13,12,2026");
  // The organization report has no per-item list and no size choice, so both stay 0.
  EXPECT_EQ(options.detailLevel, 0);
  EXPECT_EQ(options.sizeRange, 0);
}

TEST_F(ReportDialogTest, OtherDateChoicesCarryNoDates) {
  Dlg dialog(ReportKind::kActivity);
  // 1 is kLastQuarter, which carries no dates; the logon check raises the detail level to 1.
  ASSERT_EQ(Run(dialog, {{Dlg::kCtlDates, "1"}, {Dlg::kCtlShowLogins, "1"}}), IDOK);
  SFCReportOptions options = dialog.GetOptions();
  EXPECT_EQ(options.dateRange, 1);
  EXPECT_EQ(options.startDate, "");
  EXPECT_EQ(options.endDate, "");
  EXPECT_TRUE(dialog.showlogins);
  EXPECT_EQ(options.detailLevel, 1);
}

TEST_F(ReportDialogTest, AnOptionOfAnotherReportIsNotTaken) {
  Dlg dialog(ReportKind::kOrganization);
  // The organization report shows neither option, so OnOK drops the check and the between-sizes
  // choice.
  ASSERT_EQ(Run(dialog, {{Dlg::kCtlShowFiles, "1"}, {Dlg::kCtlRange, "3"}}), IDOK);
  EXPECT_FALSE(dialog.showFiles);
  EXPECT_EQ(dialog.range, 0);
  EXPECT_EQ(dialog.GetOptions().detailLevel, 0);
}

TEST_F(ReportDialogTest, ChangedFilesListedOneByOne) {
  Dlg dialog(ReportKind::kChangedFiles);
  ASSERT_EQ(Run(dialog, {{Dlg::kCtlShowFiles, "1"}}), IDOK);
  EXPECT_TRUE(dialog.showFiles);
  EXPECT_EQ(dialog.GetOptions().detailLevel, 1);
}

TEST_F(ReportDialogTest, BadDatesAndSizesAreRefusedUntilCorrected) {
  struct Case {
    ReportKind kind;
    std::vector<std::pair<int, std::string>> bad, good;
    const char* message;
  };
  // The cases are reversed dates, an empty first date, and a smallest size above the largest; each
  // good list changes only the field that made the input bad.
  const Case kCases[] = {
      {ReportKind::kOrganization,
       {{Dlg::kCtlDates, "3"}, {Dlg::kCtlFrom, "2026-12-13"}, {Dlg::kCtlTo, "2026-12-01"}},
       {{Dlg::kCtlTo, "2026-12-13"}},
       "Enter both dates of the range, the first one not after the second."},
      {ReportKind::kOrganization,
       {{Dlg::kCtlDates, "3"}, {Dlg::kCtlFrom, ""}},
       {{Dlg::kCtlFrom, "2026-11-30"}},
       "Enter both dates of the range, the first one not after the second."},
      {ReportKind::kServerStorage,
       {{Dlg::kCtlRange, "3"}, {Dlg::kCtlSizeMin, "50"}, {Dlg::kCtlSizeMax, "10"}},
       {{Dlg::kCtlSizeMax, "500"}},
       "The smallest size may not be larger than the largest size."},
  };
  for (const Case& c : kCases) {
    frontend_.Expect([&](OstrelWindow& window) {
      auto& dialog = static_cast<Dlg&>(window);
      // The first OK is refused with a message box, answered by the queued IDOK, and the dialog
      // stays open; the corrected OK then ends it.
      for (const auto& [id, text] : c.bad) dialog.UserSetText(id, text);
      dialog.UserButton(IDOK);
      EXPECT_TRUE(dialog.IsOpen());
      for (const auto& [id, text] : c.good) dialog.UserSetText(id, text);
      dialog.UserButton(IDOK);
    });
    frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
    Dlg dialog(c.kind);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // LastMessage holds the refusal text loaded from the resource file.
    EXPECT_EQ(frontend_.LastMessage(), c.message);
  }
}

TEST_F(ReportDialogTest, AStorageSizeRangeIsHandedOver) {
  Dlg dialog(ReportKind::kServerStorage);
  // 3 is kBetween; the sizes are handed over as typed.
  ASSERT_EQ(Run(dialog, {{Dlg::kCtlRange, "3"}, {Dlg::kCtlSizeMin, "10"},
                         {Dlg::kCtlSizeMax, "200"}}),
            IDOK);
  SFCReportOptions options = dialog.GetOptions();
  EXPECT_EQ(options.sizeRange, 3);
  EXPECT_EQ(options.sizeMin, 10);
  EXPECT_EQ(options.sizeMax, 200);
}

}  // namespace
