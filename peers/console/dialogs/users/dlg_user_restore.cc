/*
 * Fills a restore request from the dialog's fields and hands it to the user object, together with
 * the progress window's callback for the server's reports and a Yes/No box for each file that
 * already exists at the target. OnInitDialog sets the defaults. OnChange enables the date field
 * only while the by-date box is ticked. OnOK checks the overwrite choice and the date before the
 * restore runs; a refused date or a failed restore leaves the dialog open.
 */
#include "peers/console/dialogs/users/dlg_user_restore.h"

#include <chrono>
#include <cstdio>

#include "common/dos_datetime.h"
#include "peers/console/dialogs/users/dialog_text.h"
#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_org_node.h"

using namespace qorvdlgs;

namespace {

// The server's question about one file, while the restore runs.
int AskBeforeReplacing(const char* fileName) {
  // A null name from the server still gives a readable question, with the name left blank.
  std::string text = std::string("The file ") + (fileName != nullptr ? fileName : "") +
                     " exists already. Replace it?";
  // The server reads 1 as "replace" and 0 as "keep"; closing the box any way other than Yes keeps
  // the file.
  return OstrelMessageBox(text, "Restore", MB_YESNO | MB_ICONWARNING) == IDYES ? 1 : 0;
}

}  // namespace

CDlgUserRestore::CDlgUserRestore(SFCServer* server, SFCUser* user)
    : COstrelDialog(kIdUserRestore), server_(server), user_(user) {}

bool CDlgUserRestore::ParseDate(const std::string& text, unsigned long& dosTime) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  // Exactly three fields must match: any character after the day fills `rest` and makes four, so
  // "2024-03-31x" is refused, and "31.03.2024" stops at the first '-' with one field.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3) return false;
  // A DOS date keeps the year as an offset from 1980 in seven bits, which bounds it to 1980..2107.
  if (year < 1980 || year > 2107) return false;
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                   std::chrono::day(day)};
  // ok() refuses days a month lacks, such as 2024-02-30, and months outside 1..12.
  if (!date.ok()) return false;
  // DOS time counts seconds in two-second steps, so 58 is the last second of the day it can hold.
  dosTime = common::PackDosDateTime({year, month, day, 23, 59, 58});
  return true;
}

bool CDlgUserRestore::OnInitDialog() {
  // Without a server or a user there is nothing to restore, so the dialog refuses to open.
  if (server_ == nullptr || user_ == nullptr) return false;
  SetCaption("Restore Files of " + user_->GetName());
  SetText(kRestorePattern, "*");
  SetCheck(kRestoreSubfolders, true);
  SetCheck(kRestoreByDate, false);
  Enable(kRestoreDate, false);
  SetText(kRestoreTarget, "Restore\\" + user_->GetName());
  SetNumber(kRestoreOverwrite, 0);
  return true;
}

void CDlgUserRestore::OnChange(int id) {
  if (id == kRestoreByDate) Enable(kRestoreDate, GetCheck(kRestoreByDate));
}

void CDlgUserRestore::OnOK() {
  SFCRestoreRequest request;
  request.source = TrimmedText(*this, kRestoreSource);
  request.pattern = TrimmedText(*this, kRestorePattern);
  request.subfolders = GetCheck(kRestoreSubfolders) ? 1 : 0;
  request.destination = TrimmedText(*this, kRestoreTarget);
  // Choice 0 asks, 1 replaces, 2 keeps: the server's own numbers.
  request.overwrite = GetNumber(kRestoreOverwrite, 0);
  // A choice outside the server's three values falls back to asking.
  if (request.overwrite < 0 || request.overwrite > 2) request.overwrite = 0;
  if (GetCheck(kRestoreByDate) && !ParseDate(TrimmedText(*this, kRestoreDate), request.dosTime)) {
    OstrelMessageBox("Enter the date as year-month-day, for example 2024-03-31.", Caption(),
                     MB_OK | MB_ICONERROR);
    return;
  }
  std::string title = "Restore " + user_->GetName();
  // Code -2 only hands the callback the window's title; the window opens when the server reports
  // its range.
  CDlgProgress::Callback(-2, title.data(), 0);
  if (!user_->Restore(request, CDlgProgress::Callback, AskBeforeReplacing)) {
    // On failure the dialog stays open, showing the server's error, so the user can change the
    // request.
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}
