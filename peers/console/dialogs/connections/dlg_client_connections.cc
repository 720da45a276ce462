/*
 * Three dialogs over one configuration's SFCClientConnectionPreferences. Each constructor copies
 * the preferences into controls, and OnOK copies the controls back and stores. The dialog closes
 * only when qorvdlgs::Stored accepts the store's result. The connection dialog stores through the
 * environment when it has one, while the general dialog always saves its configuration directly.
 * The general dialog also converts the throttling window between minutes after midnight and
 * "HH:MM" text, and checks the window before writing anything.
 */
#include "peers/console/dialogs/connections/dlg_client_connections.h"

#include <cstdio>
#include <string>

#include "peers/console/dialogs/connections/refusal.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_config_parts.h"
#include "peers/console/objectmodel/sfc_configuration.h"

namespace {

// Any type other than modem or shared folder gets the TCP/IP template, which matches the
// constructor's and OnOK's default branches.
int TemplateFor(int type) {
  switch (type) {
    case SFCClientConnectionPreferences::kModem:
      return CDlgUsrConfigOptionNetworkModify::kTemplateModem;
    case SFCClientConnectionPreferences::kSharedFolder:
      return CDlgUsrConfigOptionNetworkModify::kTemplateFile;
    default:
      return CDlgUsrConfigOptionNetworkModify::kTemplateTcpIp;
  }
}

// Stores the configuration the preferences belong to, through its environment when
// there is one.
int Store(SFCClientConnectionPreferences* prefs, CUserConfigurationEnv* env) {
  // The result goes straight to qorvdlgs::Stored.
  return env != nullptr ? env->SaveConfiguration() : prefs->Save();
}

std::string TimeText(int minutes) {
  // Clamped to 0 to 1440 before formatting. For example, 615 gives "10:15", 1440 gives "24:00",
  // and -5 gives "00:00".
  minutes = minutes < 0 ? 0 : minutes > 24 * 60 ? 24 * 60 : minutes;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

// Minutes after midnight of "HH:MM" (24:00 allowed as the end of the day); -1 when
// the text is no such time.
int Minutes(const std::string& text) {
  int hour = -1, minute = -1;
  char rest = 0;
  // The trailing %c catches extra text. "10:15" makes 2 conversions and gives 615; "10:15x" makes
  // 3 and gives -1. "24:00" gives 1440, and "24:30" is refused.
  if (std::sscanf(text.c_str(), "%d:%d%c", &hour, &minute, &rest) != 2) return -1;
  if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || (hour == 24 && minute != 0)) {
    return -1;
  }
  return hour * 60 + minute;
}

}  // namespace

// ---- Properties of one connection type

CDlgUsrConfigOptionNetworkModify::CDlgUsrConfigOptionNetworkModify(
    SFCClientConnectionPreferences* prefs, int type, CUserConfigurationEnv* env)
    : COstrelDialog(TemplateFor(type)), prefs_(prefs), type_(type), env_(env) {
  // Scratch values in the order of each type's getter. Text values go to text fields and integers
  // to number fields, at consecutive ids from kCtlFirst.
  std::string t1, t2, t5;
  int i3 = 0, i4 = 0, i6 = 0, i7 = 0;
  switch (type_) {
    case SFCClientConnectionPreferences::kModem:
      // Modem: seven fields, kCtlFirst to kCtlFirst + 6.
      prefs_->GetModemConnectionProperties(t1, t2, i3, i4, t5, i6, i7);
      SetText(kCtlFirst, t1);
      SetText(kCtlFirst + 1, t2);
      SetNumber(kCtlFirst + 2, i3);
      SetNumber(kCtlFirst + 3, i4);
      SetText(kCtlFirst + 4, t5);
      SetNumber(kCtlFirst + 5, i6);
      SetNumber(kCtlFirst + 6, i7);
      break;
    case SFCClientConnectionPreferences::kSharedFolder:
      // Shared folder: two fields.
      prefs_->GetFileConnectionProperties(t1, i3);
      SetText(kCtlFirst, t1);
      SetNumber(kCtlFirst + 1, i3);
      break;
    default:
      // TCP/IP: five fields.
      prefs_->GetTCPIPConnectionProperties(t1, t2, i3, i4, t5);
      SetText(kCtlFirst, t1);
      SetText(kCtlFirst + 1, t2);
      SetNumber(kCtlFirst + 2, i3);
      SetNumber(kCtlFirst + 3, i4);
      SetText(kCtlFirst + 4, t5);
      break;
  }
}

void CDlgUsrConfigOptionNetworkModify::OnOK() {
  switch (type_) {
    case SFCClientConnectionPreferences::kModem:
      // The fields are read back in the same order the constructor filled them.
      prefs_->SetModemConnectionProperties(GetText(kCtlFirst), GetText(kCtlFirst + 1),
                                           GetNumber(kCtlFirst + 2), GetNumber(kCtlFirst + 3),
                                           GetText(kCtlFirst + 4), GetNumber(kCtlFirst + 5),
                                           GetNumber(kCtlFirst + 6));
      break;
    case SFCClientConnectionPreferences::kSharedFolder:
      prefs_->SetFileConnectionProperties(GetText(kCtlFirst), GetNumber(kCtlFirst + 1));
      break;
    default:
      prefs_->SetTCPIPConnectionProperties(GetText(kCtlFirst), GetText(kCtlFirst + 1),
                                           GetNumber(kCtlFirst + 2), GetNumber(kCtlFirst + 3),
                                           GetText(kCtlFirst + 4));
      break;
  }
  // On a refused store the dialog stays open, with the edits already applied to `prefs_`.
  if (!qorvdlgs::Stored(Store(prefs_, env_), Caption())) return;
  EndDialog(IDOK);
}

// ---- Automatic TCP/IP

CDlgUsrConfigOptionAutoTcpModify::CDlgUsrConfigOptionAutoTcpModify(
    SFCClientConnectionPreferences* prefs, CUserConfigurationEnv* env)
    : COstrelDialog(kTemplateId), prefs_(prefs), env_(env) {
  int a[4] = {};
  prefs_->GetAutoTCPIP(a[0], a[1], a[2], a[3]);
  // The first value is shown as a check and the other three as numbers.
  SetCheck(kCtlFirst, a[0] != 0);
  for (int i = 1; i < 4; ++i) SetNumber(kCtlFirst + i, a[i]);
}

void CDlgUsrConfigOptionAutoTcpModify::OnOK() {
  // The check is stored as 1 or 0.
  prefs_->SetAutoTCPIP(GetCheck(kCtlFirst) ? 1 : 0, GetNumber(kCtlFirst + 1),
                       GetNumber(kCtlFirst + 2), GetNumber(kCtlFirst + 3));
  if (!qorvdlgs::Stored(Store(prefs_, env_), Caption())) return;
  EndDialog(IDOK);
}

// ---- General options

CDlgUsrConfigOptionGeneralModify::CDlgUsrConfigOptionGeneralModify(
    SFCUserConfiguration* configuration)
    : COstrelDialog(kTemplateId),
      configuration_(configuration),
      prefs_(configuration->GetClientConnectionPreferences()) {
  SetNumber(kCtlRetry, prefs_->GetRetry());
  SetCheck(kCtlPrompt, prefs_->GetPromptBeforeSend() != 0);
  SetNumber(kCtlResponseTime, prefs_->GetResponseTime());
  SetCheck(kCtlAutoManual, prefs_->GetAutoConnectManual() != 0);
  SetCheck(kCtlAutoConnect, prefs_->GetAutoConnectAuto() != 0);
  // flags[0] to flags[6] are the day checks; flags[7] is the window check.
  int flags[8] = {};
  int start = 0, end = 0, share = 0;
  unsigned transfer = 0, block = 0;
  prefs_->GetNetworkThrottlingProperties(flags, start, end, share, transfer, block);
  for (int i = 0; i < 7; ++i) SetCheck(kCtlDayFirst + i, flags[i] != 0);
  SetCheck(kCtlWindow, flags[7] != 0);
  SetText(kCtlStart, TimeText(start));
  SetText(kCtlEnd, TimeText(end));
  SetNumber(kCtlShare, share);
  // The unsigned transfer and block values are shown as ints.
  SetNumber(kCtlTransfer, static_cast<int>(transfer));
  SetNumber(kCtlBlock, static_cast<int>(block));
  // Run once after loading so the enabled state matches the stored window check.
  EnableWindow();
}

void CDlgUsrConfigOptionGeneralModify::EnableWindow() {
  bool on = GetCheck(kCtlWindow);
  // Ids 1011 to 1020 cover the seven day checks, start and end; the window check itself is
  // skipped. Share, transfer and block stay enabled.
  for (int id = kCtlDayFirst; id <= kCtlEnd; ++id) {
    if (id != kCtlWindow) Enable(id, on);
  }
}

void CDlgUsrConfigOptionGeneralModify::OnChange(int id) {
  // Only the window check changes the enabled state.
  if (id == kCtlWindow) EnableWindow();
}

void CDlgUsrConfigOptionGeneralModify::OnOK() {
  int start = Minutes(GetText(kCtlStart)), end = Minutes(GetText(kCtlEnd));
  // Checked only when the window is on. Start must come before end, so 17:00 to 09:00 and 10:00 to
  // 10:00 are both refused. A box is shown and nothing is written.
  if (GetCheck(kCtlWindow) && (start < 0 || end < 0 || start >= end)) {
    OstrelMessageBox(OstrelLoadString(kIdsBadWindow), Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  prefs_->SetRetry(GetNumber(kCtlRetry));
  prefs_->SetPromptBeforeSend(GetCheck(kCtlPrompt) ? 1 : 0);
  prefs_->SetResponseTime(GetNumber(kCtlResponseTime));
  prefs_->SetAutoConnect(GetCheck(kCtlAutoManual) ? 1 : 0, GetCheck(kCtlAutoConnect) ? 1 : 0);
  int flags[8];
  for (int i = 0; i < 7; ++i) flags[i] = GetCheck(kCtlDayFirst + i) ? 1 : 0;
  flags[7] = GetCheck(kCtlWindow) ? 1 : 0;
  // Times that are no times (an unset window) keep the stored ones.
  int storedFlags[8], storedStart = 0, storedEnd = 0, share = 0;
  unsigned transfer = 0, block = 0;
  // The stored values are read so that a time that does not parse keeps the stored one.
  prefs_->GetNetworkThrottlingProperties(storedFlags, storedStart, storedEnd, share, transfer,
                                         block);
  prefs_->SetNetworkThrottlingProperties(
      flags, start >= 0 ? start : storedStart, end >= 0 ? end : storedEnd,
      GetNumber(kCtlShare, share), static_cast<unsigned>(GetNumber(kCtlTransfer, 0)),
      static_cast<unsigned>(GetNumber(kCtlBlock, 0)));
  // Saves the configuration directly, not through an environment.
  if (!qorvdlgs::Stored(configuration_->Save(), Caption())) return;
  EndDialog(IDOK);
}
