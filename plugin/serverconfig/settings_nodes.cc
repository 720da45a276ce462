// The label-and-value nodes of "Server Configuration": general, backup drive, backup
// and restore options, data protection.
#include <cstdio>
#include <cstdlib>

#include "peers/console/dialogs/connections/dlg_option_modify.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/deployment/prop_sheet.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverconfig/server_config_nodes.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerConfigurationGeneralTI);
OSTREL_IMPLEMENT_DYNCREATE(CSBackupDrvTI);
OSTREL_IMPLEMENT_DYNCREATE(CServerBackupOptionsTI);
OSTREL_IMPLEMENT_DYNCREATE(CServerRestoreOptionsTI);
OSTREL_IMPLEMENT_DYNCREATE(CSDataProtectionTI);

namespace {

// Labels, in the order of their resource ids from IDS_SC_LABEL_FIRST.
enum Label {
  // LabelText adds the enumerator to IDS_SC_LABEL_FIRST, so this order must match the resources:
  // kBackupOption1 is 24810 and kMediaCount is 24828. Inserting a label shifts every later one.
  kBackupOption1, kBackupOption2, kBackupOption3, kBackupOption4, kNewUserValue, kNewUserText,
  kRestoreLocation, kRestorePrompt, kDriveLocation, kDriveInUse, kDriveFree, kTapeServer,
  kGrowthFirst, kGrowthSize, kGrowthDays, kGrowthTime, kMediaFirst, kMediaSecond, kMediaCount,
};

std::string LabelText(Label label) { return PluginString(IDS_SC_LABEL_FIRST + static_cast<int>(label)); }

}  // namespace

// ---- The common part

SFCServer* CServerSettingsNode::Server() {
  // The result is null without an owner. Ready checks it, and CSettingsNode calls ReadRows and
  // Edit only after Ready, so those call Server() unchecked.
  IServerContext* owner = GetOwner();
  return owner != nullptr ? owner->GetServer() : nullptr;
}

// ---- General

int CServerConfigurationGeneralTI::GetIcon() { return IconIndex("generic_.ico"); }

bool CServerConfigurationGeneralTI::ReadRows(Rows& rows) {
  // Both reads must succeed, or the rows are not shown and the error box appears.
  int o[4] = {};
  int value = 0;
  std::string text;
  if (!Server()->GetBackupOptions(o[0], o[1], o[2], o[3]) ||
      !Server()->GetCreateUserParams(value, text)) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    // kBackupOption1 + i labels the four options in turn, ids 24810 to 24813.
    rows.emplace_back(LabelText(static_cast<Label>(kBackupOption1 + i)), std::to_string(o[i]));
  }
  rows.emplace_back(LabelText(kNewUserValue), std::to_string(value));
  rows.emplace_back(LabelText(kNewUserText), text);
  return true;
}

bool CServerConfigurationGeneralTI::Edit() {
  int value = 0;
  std::string text;
  // Only the text goes to the dialog; if the read fails it stays empty.
  Server()->GetCreateUserParams(value, text);
  CDlgUsrConfigOptionBackupModify dialog(text, Server());
  // True only on OK, which makes CSettingsNode::Command rebuild the rows.
  return dialog.DoModal() == IDOK;
}

// ---- Backup drive

int CSBackupDrvTI::GetIcon() { return IconIndex("Drive-b1.ico"); }

bool CSBackupDrvTI::ReadRows(Rows& rows) {
  SFCBackupDrive* drive = Server()->GetBackupDrive();
  // A null drive returns false, so the object model's last error is shown.
  if (drive == nullptr) return false;
  rows = {{LabelText(kDriveLocation), drive->GetLocation()},
          {LabelText(kDriveInUse), drive->GetDiskInUse()},
          {LabelText(kDriveFree), drive->GetDiskFree()}};
  return true;
}

// ---- Backup options: the first two of the server's four

int CServerBackupOptionsTI::GetIcon() { return IconIndex("Backup1.ico"); }

bool CServerBackupOptionsTI::ReadRows(Rows& rows) {
  int o[4] = {};
  // Only the first two of the server's four options are shown, with the same labels as the general
  // node.
  if (!Server()->GetBackupOptions(o[0], o[1], o[2], o[3])) return false;
  rows = {{LabelText(kBackupOption1), std::to_string(o[0])},
          {LabelText(kBackupOption2), std::to_string(o[1])}};
  return true;
}

bool CServerBackupOptionsTI::Edit() {
  CDlgUsrConfigOptionBackupModify dialog(Server());
  return dialog.DoModal() == IDOK;
}

// ---- Restore options

int CServerRestoreOptionsTI::GetIcon() { return IconIndex("Undel.ico"); }

bool CServerRestoreOptionsTI::ReadRows(Rows& rows) {
  std::string location;
  int prompt = 0;
  if (!Server()->GetRestoreOptions(location, prompt)) return false;
  rows = {{LabelText(kRestoreLocation), location},
          {LabelText(kRestorePrompt), FlagText(prompt)}};
  return true;
}

bool CServerRestoreOptionsTI::Edit() {
  CDlgUsrConfigOptionRestoreModify dialog(Server());
  return dialog.DoModal() == IDOK;
}

// ---- Data protection

int CSDataProtectionTI::GetIcon() { return IconIndex("Tape.ico"); }

bool CSDataProtectionTI::ReadRows(Rows& rows) {
  SFCDataProtection protection;
  SFCDataGrowth growth;
  SFCMediaManagement media;
  // The reads stop at the first failure, so a later one is not attempted.
  if (!Server()->GetDataProtectionSecurityData(protection) ||
      !Server()->GetDataGrowthScheduleAndFilter(growth) ||
      !Server()->GetMediaManagementOptions(media)) {
    return false;
  }
  char time[16];
  // Unparsable parts give 0. Unlike the clamp in the data growth page, % 100 only limits the
  // digits: hour 7 and minute 5 show 07:05, 25 stays 25, and 123 shows 23.
  std::snprintf(time, sizeof time, "%02d:%02d", std::atoi(growth.hour.c_str()) % 100,
                std::atoi(growth.minute.c_str()) % 100);
  // The days value is shown as its stored number, not as day names.
  rows = {{LabelText(kTapeServer), protection.tapeServer},
          {LabelText(kGrowthFirst), growth.first},
          {LabelText(kGrowthSize), growth.sizeLimit},
          {LabelText(kGrowthDays), growth.days},
          {LabelText(kGrowthTime), time},
          {LabelText(kMediaFirst), media.first},
          {LabelText(kMediaSecond), media.second},
          {LabelText(kMediaCount), media.count}};
  return true;
}

bool CSDataProtectionTI::Edit() {
  // The wait cursor lasts until Edit returns, which is after the sheet closes.
  COstrelWaitCursor wait;
  // OK on the sheet returns true, so the rows are read again.
  CPropSheet sheet(kPropSheetDataOptions, Server(), PluginString(IDS_SC_DATA_OPTIONS_CAPTION));
  return sheet.DoModal() == IDOK;
}
