// The backup and restore option nodes of a user configuration.
#include "plugin/clientprefs/config_option_nodes.h"

#include "peers/console/dialogs/connections/dlg_option_modify.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/server_context.h"

// Registers the class under its own name so it can be made from that string, as the configuration
// node and the tests make it; the name must stay equal to the class name.
OSTREL_IMPLEMENT_DYNCREATE(CSBackupOptionsTI);
OSTREL_IMPLEMENT_DYNCREATE(CSRestoreOptionsTI);

namespace {

// Labels, in the order of their resource ids from IDS_CO_BACKUP_LABEL_FIRST.
enum BackupLabel {
  // The values are offsets from IDS_CO_BACKUP_LABEL_FIRST, so their order must follow the resource
  // ids: kMethod gives 24910, kShowIcons 24916 and the six notifications 24917 to 24922.
  kMethod, kPkgSizeEnabled, kPkgSize, kLowDiskEnabled, kLowDisk, kMaxFileSize, kShowIcons,
  kNotifyFirst,  // six notification values
};

std::string BackupLabel(int label) { return PluginString(IDS_CO_BACKUP_LABEL_FIRST + label); }

// Methods 0 to 2 take their name from the resources, so 2 gives id 24929; any other value is shown
// as its number, so 5 shows "5".
std::string MethodText(int method) {
  if (method >= 0 && method <= 2) return PluginString(IDS_CO_METHOD_FIRST + method);
  return std::to_string(method);
}

}  // namespace

// ---- Backup options

int CSBackupOptionsTI::GetIcon() { return IconIndex("Backup1.ico"); }

bool CSBackupOptionsTI::ReadRows(Rows& rows) {
  SFCBackupOptions* o = Configuration()->GetBackupOptions();
  // Zeroed so that any flag the call does not write reads as 0, which shows as off.
  int n[6] = {};
  o->GetUserNotification(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  rows = {{BackupLabel(kMethod), MethodText(o->GetDefaultBackupMethod())},
          {BackupLabel(kPkgSizeEnabled), FlagText(o->GetBackupPkgSizeEnabled())},
          {BackupLabel(kPkgSize), std::to_string(o->GetBackupPkgSize())},
          {BackupLabel(kLowDiskEnabled), FlagText(o->GetLowDiskSpaceLimitEnabled())},
          {BackupLabel(kLowDisk), std::to_string(o->GetLowDiskSpaceLimit())},
          {BackupLabel(kMaxFileSize), std::to_string(o->GetMaxFileSize())},
          {BackupLabel(kShowIcons), FlagText(o->GetShowIcons())}};
  // Six more rows after the seven fixed ones, 13 in all; notification i uses label kNotifyFirst +
  // i, that is 7 to 12.
  for (int i = 0; i < 6; ++i) rows.emplace_back(BackupLabel(kNotifyFirst + i), FlagText(n[i]));
  return true;
}

bool CSBackupOptionsTI::Edit() {
  CDlgUsrConfigOptionBackupModify dialog(Configuration()->GetBackupOptions(), Environment());
  return dialog.DoModal() == IDOK;
}

// ---- Restore options

int CSRestoreOptionsTI::GetIcon() { return IconIndex("Undel.ico"); }

bool CSRestoreOptionsTI::ReadRows(Rows& rows) {
  SFCRestoreOptions* o = Configuration()->GetRestoreOptions();
  rows = {{PluginString(IDS_CO_RESTORE_LABEL_FIRST), o->GetDefaultLocation()},
          {PluginString(IDS_CO_RESTORE_LABEL_FIRST + 1), FlagText(o->GetPromptBeforeOverwrite())}};
  return true;
}

bool CSRestoreOptionsTI::Edit() {
  // Without an owner the dialog gets a null server.
  IServerContext* owner = GetOwner();
  CDlgUsrConfigOptionRestoreModify dialog(owner != nullptr ? owner->GetServer() : nullptr,
                                          Configuration()->GetRestoreOptions(), Environment());
  return dialog.DoModal() == IDOK;
}
