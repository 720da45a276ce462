/*
 * Asks for the server folder of a user import or export. OnInitDialog sets the caption and prompt
 * by type and offers the given path, and OnOK keeps the trimmed path only if it is not empty.
 */
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"

#include "peers/console/dialogs/users/dialog_text.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/host/message_box.h"

using namespace qorvdlgs;

CDlgUserExportCfg::CDlgUserExportCfg(int type, std::string path)
    : COstrelDialog(kIdUserExportCfg), type_(type), path_(std::move(path)) {}

bool CDlgUserExportCfg::OnInitDialog() {
  // Any other type refuses to open the dialog.
  if (type_ != kImport && type_ != kExport) return false;
  if (type_ == kImport) {
    SetCaption("Import User");
    SetText(kExportPrompt, "User package to import (a folder on the server):");
  } else {
    SetCaption("Export User Data");
    SetText(kExportPrompt, "Folder on the server to copy the user's data to:");
  }
  SetText(kExportPath, path_);
  return true;
}

void CDlgUserExportCfg::OnOK() {
  std::string path = TrimmedText(*this, kExportPath);
  if (path.empty()) {
    OstrelMessageBox("Enter a folder on the server.", Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  path_ = path;
  EndDialog(IDOK);
}
