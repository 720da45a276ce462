// Chooses the server folder of a user import (the package to read) or of a user data
// export (where the copy goes). The caller runs the operation with the path chosen.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class QORVDLGS_API CDlgUserExportCfg : public COstrelDialog {
 public:
  enum Type { kImport = 0, kExport = 1 };

  // `path` is offered first (a folder below the server's data folder, backslashes).
  CDlgUserExportCfg(int type, std::string path = "");

  bool OnInitDialog() override;
  void OnOK() override;

  int GetType() const { return type_; }
  // After IDOK: the path chosen, without leading and trailing blanks.
  const std::string& GetPath() const { return path_; }

 private:
  int type_;
  std::string path_;
};
