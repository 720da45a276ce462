// Command numbers, menus and clipboard formats of the organization and user nodes.
#pragma once

namespace qorvplugin {

// Host commands that every node knows by number.
enum : int {
  kCmdDelete = 35009,
  kCmdProperties = 35010,
  kCmdNew = 35024,  // a new organization
  kCmdPaste = 35025,
};

// Commands of our own.
enum : int {
  kCmdNewUser = 22100,
  kCmdImportUser = 22101,
  kCmdOrganizationReport = 22102,
  kCmdExportDatabase = 22110,
  kCmdMoveUserData = 22112,
  kCmdClearPassword = 22113,
  kCmdRestoreMigrated = 22114,
  kCmdGoToConfiguration = 22115,
  kCmdRestoreFiles = 22116,
  kCmdUserReport = 22117,
  kCmdRestoreView = 22118,    // the restore view of the user page
  kCmdRestoreRun = 22119,     // its Restore button
  kCmdRestoreCancel = 22120,  // its Cancel button
  kCmdMoveToServer = 22111,
  kCmdOrgConfigurationReport = 22103,
  kCmdOrgChangedFilesReport = 22104,
  kCmdUserChangedFilesReport = 22121,
  kCmdUserMigratedReport = 22122,
  kCmdGoToBackupLogs = 22123,  // the user's "Backup Log" child
};

// The dialog that chooses the server a user moves to.
enum : int { kDlgMoveToServer = 22004, kCtlMoveTarget = 1001, kCtlMoveMode = 1003 };

// Menus of the resource file.
enum : int { kMenuOrganization = 22050, kMenuUser = 22051 };

// Clipboard formats of the nodes; a configuration node of the server offers its own.
enum : int {
  kClipOrganization = 22001,
  kClipUser = 22002,
  kClipUserConfiguration = 23001,  // CUserConfigurationTI::kClipboardFormat
};

// The run-time class name of a configuration node (assigned by drop or paste).
constexpr const char* kUserConfigurationClass = "CUserConfigurationTI";

}  // namespace qorvplugin
