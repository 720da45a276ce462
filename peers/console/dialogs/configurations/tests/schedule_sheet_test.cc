// The schedule sheet's pages on the scripted front end: what each shows of the record,
// its enabling rules and conversions, and what it writes back on OK (and not on Cancel).
#include "peers/console/dialogs/configurations/schedule_sheet.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/objectmodel/sfc_config_parts.h"

namespace {

using namespace qorvdlgs::config_ids;
using Script = OstrelScriptedFrontend;

// Page indices in the sheet's order, as used by Page, UserSelectPage and ActiveIndex.
enum Page { kNotification, kHourly, kDaily, kWeekly, kMonthly, kStartup };

class ScheduleSheetTest : public DialogFixture {
 protected:
  ScheduleSheetTest() : DialogFixture(PluginFragment("configurations.json")) {}

  // Runs the sheet modally on `first`; `script` answers it.
  int Run(Page first, std::function<void(COstrelPropertySheet&)> script) {
    // No environment, and `first` is the page the sheet opens on. Whatever OK writes lands in
    // `record_` itself.
    CDlgUsrConfigScheduleModify sheet(&record_, nullptr, "Schedules", nullptr, first);
    // The script is captured by reference and runs when DoModal opens the sheet.
    frontend_.Expect([&](OstrelWindow& window) { script(static_cast<COstrelPropertySheet&>(window)); });
    return sheet.DoModal();
  }

  // The record under test. values() exposes its raw slots; the tests write slots 7, 10, 20 and 23
  // directly to reach states the setters refuse.
  SFCSchedules record_;
};

TEST_F(ScheduleSheetTest, WeeklyPageShowsTheStoredDayAndNoneBeyondTheSeventh) {
  // Weekly day 3 at 22:15 is shown as "3" and "22:15". Choosing 5 and pressing OK stores day 5.
  ASSERT_EQ(record_.SetConfigWeeklySchedule(3, 22, 15), 1);
  std::string shown, time;
  Run(kWeekly, [&](COstrelPropertySheet& sheet) {
    shown = sheet.Page(kWeekly)->GetText(kCtlWeekDay);
    time = sheet.Page(kWeekly)->GetText(kCtlTime);
    sheet.Page(kWeekly)->UserSetText(kCtlWeekDay, "5");
    sheet.UserButton(IDOK);
  });
  EXPECT_EQ(shown, "3");
  EXPECT_EQ(time, "22:15");
  int day, hour, minute;
  record_.GetConfigWeeklySchedule(day, hour, minute);
  EXPECT_EQ(day, 5);

  // Slot 20 holds the weekly day, and the getter passes 7 through unchanged.
  record_.values()[20] = 7;  // a day index the pattern cannot have
  record_.GetConfigWeeklySchedule(day, hour, minute);
  ASSERT_EQ(day, 7);
  Run(kWeekly, [&](COstrelPropertySheet& sheet) {
    shown = sheet.Page(kWeekly)->GetText(kCtlWeekDay);
    sheet.UserButton(IDOK);
  });
  // An out-of-range day shows as "-1", meaning no day is selected.
  EXPECT_EQ(shown, "-1");
  record_.GetConfigWeeklySchedule(day, hour, minute);
  EXPECT_EQ(day, 7);  // nothing chosen: the record keeps what it had
}

TEST_F(ScheduleSheetTest, MonthlyDayZeroIsShownAndStoredAsOne) {
  // Slot 23 holds the monthly day.
  record_.values()[23] = 0;
  std::string shown;
  int result = Run(kMonthly, [&](COstrelPropertySheet& sheet) {
    // The sheet opens on the page passed to Run.
    EXPECT_EQ(sheet.ActiveIndex(), static_cast<size_t>(kMonthly));
    shown = sheet.Page(kMonthly)->GetText(kCtlMonthDay);
    sheet.UserButton(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // A stored day 0 is shown as 1, and OK stores 1 even though nothing was typed.
  EXPECT_EQ(shown, "1");
  int day, hour, minute;
  record_.GetConfigMonthlySchedule(day, hour, minute);
  EXPECT_EQ(day, 1);
  // The spin control keeps the day within 1 to 31.
  Run(kMonthly, [&](COstrelPropertySheet& sheet) {
    // 45 is clamped to 31.
    sheet.Page(kMonthly)->UserSetText(kCtlMonthDay, "45");
    sheet.UserButton(IDOK);
  });
  record_.GetConfigMonthlySchedule(day, hour, minute);
  EXPECT_EQ(day, 31);
}

TEST_F(ScheduleSheetTest, NotificationPageEnablesItsFieldsByTheirChecks) {
  // Idle time 0 leaves the idle check off; show progress off disables close progress even though
  // close progress is stored as 1.
  record_.SetIdleTime(0);
  record_.SetShowProgressEnabled(0);
  record_.SetCloseProgressEnabled(1);
  record_.SetCountDownTimerEnabled(1);
  struct Seen { bool idle, close, closeTime; };
  std::vector<Seen> seen;
  std::string countDown;
  Run(kNotification, [&](COstrelPropertySheet& sheet) {
    COstrelPropertyPage& page = *sheet.Page(kNotification);
    auto look = [&] {
      seen.push_back({page.Control(kCtlIdleTime)->enabled, page.Control(kCtlCloseProgress)->enabled,
                      page.Control(kCtlCloseTime)->enabled});
    };
    countDown = page.GetText(kCtlCountDown);
    // The idle field is disabled, and both the close check and the close time are disabled because
    // show progress is off.
    look();                                       // nothing checked but close
    page.UserSetText(kCtlIdleCheck, "1");
    page.UserSetText(kCtlShowProgress, "1");
    // The idle check enables the idle field. Show progress enables the close check, and the
    // still-stored close check enables the close time.
    look();                                       // both enabled
    page.UserSetText(kCtlCloseTime, "40");
    page.UserSetText(kCtlCloseProgress, "0");     // the time is stored all the same
    look();                                       // close time off again
    page.UserSetText(kCtlIdleTime, "25");
    // Unchecking the idle check makes OK store idle time 0, although 25 was typed.
    page.UserSetText(kCtlIdleCheck, "0");         // the idle time goes with its check
    page.UserSetText(kCtlCountDown, "1");
    sheet.UserButton(IDOK);
  });
  // The countdown control shows the inverse of the stored flag: stored 1 is shown "0", and typing
  // "1" stores 0.
  EXPECT_EQ(countDown, "0");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].idle);
  EXPECT_FALSE(seen[0].close);
  EXPECT_FALSE(seen[0].closeTime);
  EXPECT_TRUE(seen[1].idle);
  EXPECT_TRUE(seen[1].close);
  EXPECT_TRUE(seen[1].closeTime);
  EXPECT_FALSE(seen[2].closeTime);
  EXPECT_EQ(record_.GetIdleTime(), 0);
  EXPECT_EQ(record_.GetShowProgressEnabled(), 1);
  EXPECT_EQ(record_.GetCloseProgressEnabled(), 0);
  EXPECT_EQ(record_.GetCloseProgressTime(), 40);
  EXPECT_EQ(record_.GetCountDownTimerEnabled(), 0);
}

TEST_F(ScheduleSheetTest, StoredIdleTimeSetsItsCheckAndTextThatIsNoNumberIsZero) {
  // A nonzero stored idle time turns on the idle check.
  record_.SetIdleTime(12);
  bool checked = false;
  Run(kNotification, [&](COstrelPropertySheet& sheet) {
    checked = sheet.Page(kNotification)->GetCheck(kCtlIdleCheck);
    // Text that is not a number ("ten", and "x" for the delay) is stored as 0.
    sheet.Page(kNotification)->UserSetText(kCtlIdleTime, "ten");
    sheet.UserSelectPage(kStartup);
    sheet.Page(kStartup)->UserSetText(kCtlDelay, "x");
    // Typing "0" into the at-startup control stores 1.
    sheet.Page(kStartup)->UserSetText(kCtlAtStartup, "0");
    sheet.UserButton(IDOK);
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(record_.GetIdleTime(), 0);
  EXPECT_EQ(record_.GetDelayBackup(), 0);
  EXPECT_EQ(record_.GetAtStartup(), 1);
}

TEST_F(ScheduleSheetTest, RefusedStoredTimesAreReportedAndThePageOpensAnyway) {
  const int days[7] = {0, 1, 1, 1, 1, 1, 0};
  // Sunday and Saturday are off, Monday to Friday on, from 08:00 to 17:30.
  ASSERT_EQ(record_.SetConfigHourlySchedule(days, 8, 0, 17, 30), 1);
  // Slot 7 (start hour 25) and slot 10 (stop minute 61) are values the time pickers refuse.
  record_.values()[7] = 25;   // start hour
  record_.values()[10] = 61;  // stop minute
  // Both answers are queued before Run, because the two refusals come as the page loads, before
  // the script runs.
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  bool opened = false;
  std::string monday;
  int result = Run(kHourly, [&](COstrelPropertySheet& sheet) {
    // The sheet still opens after both refusals.
    opened = sheet.IsOpen();
    monday = sheet.Page(kHourly)->GetText(kCtlDayFirst + 1);
    sheet.Page(kHourly)->UserSetText(kCtlStartTime, "07:45");
    sheet.Page(kHourly)->UserSetText(kCtlStopTime, "18:05");
    sheet.UserButton(IDOK);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(monday, "1");
  std::vector<std::string> boxes;
  for (const std::string& line : frontend_.Log()) {
    // rfind with position 0 is a prefix test, keeping only the log lines that open a message box.
    if (line.rfind("open messagebox", 0) == 0) boxes.push_back(line);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Couldn't write Start time!"), std::string::npos);
  EXPECT_NE(boxes[1].find("Couldn't write Stop time!"), std::string::npos);
  int read[7], h1, m1, h2, m2;
  record_.GetConfigHourlySchedule(read, h1, m1, h2, m2);
  // The newly typed times replace the refused ones: 07:45 and 18:05.
  EXPECT_EQ(std::vector<int>({h1, m1, h2, m2}), std::vector<int>({7, 45, 18, 5}));
}

TEST_F(ScheduleSheetTest, TypedTimeThatIsNoTimeKeepsTheSheetOpen) {
  bool openAfter = false;
  Run(kDaily, [&](COstrelPropertySheet& sheet) {
    // Queued inside the script because the box appears only when OK finds "25:99" is not a time of
    // day.
    frontend_.Expect(Script::AnswerMessageBox(IDOK));
    sheet.Page(kDaily)->UserSetText(kCtlTime, "25:99");
    sheet.UserButton(IDOK);
    // OK did not close the sheet, so Cancel is needed to end the run.
    openAfter = sheet.IsOpen();
    sheet.UserButton(IDCANCEL);
  });
  EXPECT_TRUE(openAfter);
  EXPECT_EQ(frontend_.LastMessage(), "Enter a time of day between 00:00 and 23:59.");
}

TEST_F(ScheduleSheetTest, CancelLeavesTheRecordAsItWas) {
  const int days[7] = {1, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(record_.SetConfigDailySchedule(days, 20, 0), 1);
  record_.SetAtStartup(1);
  auto before = record_.values();
  int result = Run(kNotification, [&](COstrelPropertySheet& sheet) {
    // Edits spread over three pages, all discarded by Cancel.
    sheet.Page(kNotification)->UserSetText(kCtlIdleCheck, "1");
    sheet.Page(kNotification)->UserSetText(kCtlIdleTime, "30");
    sheet.UserSelectPage(kDaily);
    sheet.Page(kDaily)->UserSetText(kCtlDayFirst + 3, "1");
    sheet.Page(kDaily)->UserSetText(kCtlTime, "06:30");
    sheet.UserSelectPage(kStartup);
    sheet.Page(kStartup)->UserSetText(kCtlAtStartup, "1");
    sheet.UserButton(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Every raw slot is compared, not just the fields that were edited.
  EXPECT_EQ(record_.values(), before);
}

TEST_F(ScheduleSheetTest, OnlyPagesThatWereOpenedWriteTheRecord) {
  // Had the hourly page loaded, the refused start hour would have been rewritten on OK.
  record_.values()[7] = 25;  // a stored hourly start the hourly page would not keep
  auto before = record_.values();
  // Only the startup page is ever shown, and OK leaves every slot as it was.
  Run(kStartup, [&](COstrelPropertySheet& sheet) { sheet.UserButton(IDOK); });
  EXPECT_EQ(record_.values(), before);
}

}  // namespace
