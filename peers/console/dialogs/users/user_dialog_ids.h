// Template and control ids of the organization and user dialogs: the templates are
// in the plug-in's resource file (organizations fragment).
#pragma once

namespace qorvdlgs {

// Templates.
constexpr int kIdOrganisationModify = 22000;
constexpr int kIdUserModify = 22001;
constexpr int kIdUserExportCfg = 22002;
constexpr int kIdUserRestore = 22003;

// CDlgOrganisationModify.
constexpr int kOrgName = 1001;
constexpr int kOrgParent = 1003;
constexpr int kOrgActiveLabel = 1004;
constexpr int kOrgActive = 1005;      // leave, activate all, deactivate all
constexpr int kOrgProtectLabel = 1006;
constexpr int kOrgProtect = 1007;     // leave, protect all, unprotect all

// CDlgUserModify.
constexpr int kUserName = 1001;
constexpr int kUserPassword = 1003;
constexpr int kUserConfirm = 1005;
constexpr int kUserConfiguration = 1007;
constexpr int kUserActive = 1008;
constexpr int kUserProtected = 1009;
constexpr int kUserDetails = 1010;    // list view: property, value

// CDlgUserExportCfg.
constexpr int kExportPrompt = 1000;
constexpr int kExportPath = 1001;

// CDlgUserRestore.
constexpr int kRestoreSource = 1001;
constexpr int kRestorePattern = 1003;
constexpr int kRestoreSubfolders = 1004;
constexpr int kRestoreByDate = 1005;
constexpr int kRestoreDate = 1006;    // YYYY-MM-DD
constexpr int kRestoreTarget = 1008;
constexpr int kRestoreOverwrite = 1010;  // ask, replace, keep

}  // namespace qorvdlgs
