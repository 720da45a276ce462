/*
 * Configures a server's message log. OnInitDialog reads the settings into settings_ and fills the
 * controls, or shows the error and keeps the dialog from opening. OnChange re-enables controls
 * when the log box or the write-file box changes. OnOK builds a changed copy, checks the entry
 * count and the file name, and stores it with SetSettings. settings_ is replaced only after the
 * server accepts the change, and any refusal shows a message and keeps the dialog open.
 */
#include "peers/console/dialogs/messagelog/dlg_message_log_configure.h"

#include "peers/console/host/message_box.h"

using namespace qorvdlgs;

CDlgMessageLogConfigure::CDlgMessageLogConfigure(SFCMessageLog* log)
    : COstrelDialog(kIdMessageLogConfigure), log_(log) {}

bool CDlgMessageLogConfigure::OnInitDialog() {
  // With no log, the dialog does not open, and no message is shown.
  if (log_ == nullptr) return false;
  if (!log_->GetSettings(settings_)) {
    OstrelMessageBox(SFCObject::GetLastError(), "Message Log", MB_OK | MB_ICONERROR);
    return false;
  }
  SetCheck(kLogEnabled, settings_.enabled != 0);
  SetNumber(kLogMaxEntries, settings_.maxEntries);
  SetCheck(kLogInformation, settings_.logInformation != 0);
  SetCheck(kLogWarnings, settings_.logWarnings != 0);
  SetCheck(kLogWriteFile, settings_.writeFile != 0);
  SetText(kLogFileName, settings_.fileName);
  EnableControls();
  return true;
}

void CDlgMessageLogConfigure::EnableControls() {
  bool enabled = GetCheck(kLogEnabled);
  for (int id : {kLogMaxEntries, kLogInformation, kLogWarnings, kLogWriteFile}) {
    Enable(id, enabled);
  }
  // The file name is editable only when the log and the file copy are both on.
  Enable(kLogFileName, enabled && GetCheck(kLogWriteFile));
}

void CDlgMessageLogConfigure::OnChange(int id) {
  if (id == kLogEnabled || id == kLogWriteFile) EnableControls();
}

void CDlgMessageLogConfigure::OnOK() {
  // Starting from settings_ carries over any field the dialog does not show.
  SFCMessageLogSettings changed = settings_;
  changed.enabled = GetCheck(kLogEnabled) ? 1 : 0;
  changed.logInformation = GetCheck(kLogInformation) ? 1 : 0;
  changed.logWarnings = GetCheck(kLogWarnings) ? 1 : 0;
  changed.writeFile = GetCheck(kLogWriteFile) ? 1 : 0;
  changed.fileName = GetText(kLogFileName);
  int maxEntries = GetNumber(kLogMaxEntries, 0);
  const OstrelControl* spin = Control(kLogMaxEntries);
  // Allows 1 to the spin control's template maximum, with no upper limit when that maximum is 0 or
  // there is no control. For example, with a maximum of 1000000, both 0 and 1000001 are refused.
  if (maxEntries < 1 || (spin != nullptr && spin->tmpl.maximum > 0 && maxEntries > spin->tmpl.maximum)) {
    OstrelMessageBox("Enter the number of entries to keep, from 1 to " +
                         std::to_string(spin != nullptr ? spin->tmpl.maximum : 1000000) + ".",
                     Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  changed.maxEntries = maxEntries;
  // A blank file name matters only while the file copy is on.
  if (changed.writeFile && changed.fileName.find_first_not_of(" \t") == std::string::npos) {
    OstrelMessageBox("Enter the name of the log file.", Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  if (!log_->SetSettings(changed)) {
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  settings_ = changed;
  EndDialog(IDOK);
}
