/*
 * Implements the six schedule pages over one shared SFCSchedules record. A page loads its controls
 * on its first OnSetActive. From then on Validate runs its CheckInput and OnOK its Store. A page
 * never activated neither checks nor stores, so the record keeps its values for that part. Radio
 * values are inverted between record and control, and values a control cannot show are replaced on
 * load.
 */
#include "peers/console/dialogs/configurations/schedule_pages.h"

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/dialogs/configurations/time_picker.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_config_parts.h"

using namespace qorvdlgs;
using namespace qorvdlgs::config_ids;

CUsrSchedPage::CUsrSchedPage(int templateId, SFCSchedules* record)
    : COstrelPropertyPage(templateId), record_(record) {}

bool CUsrSchedPage::OnSetActive() {
  // Load runs only once, so switching back to a page keeps what the user typed instead of
  // reloading the record.
  if (!opened_) {
    opened_ = true;
    Load();
  }
  return true;
}

// An unopened page passes: its controls were never filled and it will store nothing.
bool CUsrSchedPage::Validate() { return !opened_ || CheckInput(); }

void CUsrSchedPage::OnOK() {
  if (opened_) Store();
}

void CUsrSchedPage::SetDays(const int days[7]) {
  // Check box kCtlDayFirst + i holds day i, e.g. a nonzero days[2] sets box 1003.
  for (int i = 0; i < 7; ++i) SetCheck(kCtlDayFirst + i, days[i] != 0);
}

void CUsrSchedPage::GetDays(int days[7]) {
  for (int i = 0; i < 7; ++i) days[i] = GetCheck(kCtlDayFirst + i) ? 1 : 0;
}

bool CUsrSchedPage::CheckTime(int id) {
  int hour, minute;
  // Only whether the picker yields a time matters here; Store reads the values again.
  if (GetTimePicker(*this, id, hour, minute)) return true;
  OstrelMessageBox(OstrelLoadString(kStrBadTime), Caption(), MB_OK | MB_ICONERROR);
  return false;
}

// ---- Notification.

CUsrSchedNotification::CUsrSchedNotification(SFCSchedules* record)
    : CUsrSchedPage(kDlgScheduleNotification, record) {}

void CUsrSchedNotification::Load() {
  // Radio index 0 means the count-down is on, so an enabled flag selects 0 and a cleared one
  // selects 1. Store maps it back.
  SetNumber(kCtlCountDown, record_->GetCountDownTimerEnabled() != 0 ? 0 : 1);
  int idle = record_->GetIdleTime();
  // An idle time of zero or less clears the check and shows 0, e.g. a stored -5 appears unchecked
  // with 0.
  SetCheck(kCtlIdleCheck, idle > 0);
  SetNumber(kCtlIdleTime, idle > 0 ? idle : 0);
  SetCheck(kCtlShowProgress, record_->GetShowProgressEnabled() != 0);
  SetCheck(kCtlCloseProgress, record_->GetCloseProgressEnabled() != 0);
  SetNumber(kCtlCloseTime, record_->GetCloseProgressTime());
  UpdateEnabling();
}

void CUsrSchedNotification::OnChange(int id) {
  if (id == kCtlIdleCheck || id == kCtlShowProgress || id == kCtlCloseProgress) UpdateEnabling();
}

void CUsrSchedNotification::UpdateEnabling() {
  bool show = GetCheck(kCtlShowProgress);
  Enable(kCtlIdleTime, GetCheck(kCtlIdleCheck));
  Enable(kCtlCloseProgress, show);
  Enable(kCtlCloseTime, show && GetCheck(kCtlCloseProgress));
}

void CUsrSchedNotification::Store() {
  record_->SetCountDownTimerEnabled(GetNumber(kCtlCountDown, 0) == 0 ? 1 : 0);
  // An unchecked idle box stores 0, so the typed idle time is dropped, unlike the close time
  // below.
  record_->SetIdleTime(GetCheck(kCtlIdleCheck) ? GetNumber(kCtlIdleTime, 0) : 0);
  record_->SetShowProgressEnabled(GetCheck(kCtlShowProgress) ? 1 : 0);
  record_->SetCloseProgressEnabled(GetCheck(kCtlCloseProgress) ? 1 : 0);
  // Stored whatever the checks say, so that the time is there when they are set again.
  record_->SetCloseProgressTime(GetNumber(kCtlCloseTime, 0));
}

// ---- Hourly.

CUsrSchedHour::CUsrSchedHour(SFCSchedules* record) : CUsrSchedPage(kDlgScheduleHourly, record) {}

void CUsrSchedHour::Load() {
  int days[7], startHour, startMinute, stopHour, stopMinute;
  record_->GetConfigHourlySchedule(days, startHour, startMinute, stopHour, stopMinute);
  SetDays(days);
  // A stored time the picker refuses is reported, and the page opens all the same.
  if (!SetTimePicker(*this, kCtlStartTime, startHour, startMinute)) {
    OstrelMessageBox("Couldn't write Start time!", Caption(), MB_OK | MB_ICONERROR);
  }
  if (!SetTimePicker(*this, kCtlStopTime, stopHour, stopMinute)) {
    OstrelMessageBox("Couldn't write Stop time!", Caption(), MB_OK | MB_ICONERROR);
  }
}

// The && stops at a bad start time, so at most one error box appears.
bool CUsrSchedHour::CheckInput() { return CheckTime(kCtlStartTime) && CheckTime(kCtlStopTime); }

void CUsrSchedHour::Store() {
  // The zero defaults are what reaches the record for any picker that yields no time.
  int days[7], startHour = 0, startMinute = 0, stopHour = 0, stopMinute = 0;
  GetDays(days);
  GetTimePicker(*this, kCtlStartTime, startHour, startMinute);
  GetTimePicker(*this, kCtlStopTime, stopHour, stopMinute);
  record_->SetConfigHourlySchedule(days, startHour, startMinute, stopHour, stopMinute);
}

// ---- Daily.

CUsrSchedDaily::CUsrSchedDaily(SFCSchedules* record) : CUsrSchedPage(kDlgScheduleDaily, record) {}

void CUsrSchedDaily::Load() {
  int days[7], hour, minute;
  record_->GetConfigDailySchedule(days, hour, minute);
  SetDays(days);
  SetTimePicker(*this, kCtlTime, hour, minute);  // a refused time leaves 00:00
}

bool CUsrSchedDaily::CheckInput() { return CheckTime(kCtlTime); }

void CUsrSchedDaily::Store() {
  int days[7], hour = 0, minute = 0;
  GetDays(days);
  GetTimePicker(*this, kCtlTime, hour, minute);
  record_->SetConfigDailySchedule(days, hour, minute);
}

// ---- Weekly.

CUsrSchedWeek::CUsrSchedWeek(SFCSchedules* record) : CUsrSchedPage(kDlgScheduleWeekly, record) {
  // The weekly values are read in the constructor, so Load shows the record as it was when the
  // sheet was built, not when the page first shows.
  record_->GetConfigWeeklySchedule(day_, hour_, minute_);
}

void CUsrSchedWeek::Load() {
  // Example: a stored day of 9 gives -1, so no day radio is set.
  SetNumber(kCtlWeekDay, day_ >= 0 && day_ <= 6 ? day_ : -1);  // no day beyond the seventh
  SetTimePicker(*this, kCtlTime, hour_, minute_);
}

bool CUsrSchedWeek::CheckInput() { return CheckTime(kCtlTime); }

void CUsrSchedWeek::Store() {
  int hour = 0, minute = 0;
  GetTimePicker(*this, kCtlTime, hour, minute);
  // With no day chosen the record refuses the pattern and keeps what it had.
  record_->SetConfigWeeklySchedule(GetNumber(kCtlWeekDay, -1), hour, minute);
}

// ---- Monthly.

CUsrSchedMonth::CUsrSchedMonth(SFCSchedules* record)
    : CUsrSchedPage(kDlgScheduleMonthly, record) {}

void CUsrSchedMonth::Load() {
  int day, hour, minute;
  record_->GetConfigMonthlySchedule(day, hour, minute);
  // A stored day of 0 is shown as day 1. Any other value goes to the control unchanged.
  SetNumber(kCtlMonthDay, day == 0 ? 1 : day);
  SetTimePicker(*this, kCtlTime, hour, minute);
}

bool CUsrSchedMonth::CheckInput() { return CheckTime(kCtlTime); }

void CUsrSchedMonth::Store() {
  int hour = 0, minute = 0;
  GetTimePicker(*this, kCtlTime, hour, minute);
  record_->SetConfigMonthlySchedule(GetNumber(kCtlMonthDay, 0), hour, minute);
}

// ---- Start-up.

CUsrSchedRestart::CUsrSchedRestart(SFCSchedules* record)
    : CUsrSchedPage(kDlgScheduleStartup, record) {}

void CUsrSchedRestart::Load() {
  // Same inversion as the count-down radio: index 0 means back up at start-up, and Store maps it
  // back.
  SetNumber(kCtlAtStartup, record_->GetAtStartup() != 0 ? 0 : 1);
  SetNumber(kCtlDelay, record_->GetDelayBackup());
}

void CUsrSchedRestart::Store() {
  record_->SetAtStartup(GetNumber(kCtlAtStartup, 0) == 0 ? 1 : 0);
  record_->SetDelayBackup(GetNumber(kCtlDelay, 0));
}
