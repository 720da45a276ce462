// CDlgBackupsetModify: a backup set's name, schedule type and file selection, chosen
// by name (folders and the files in them), by file type (types looked for in folders)
// or by wildcard, with the wildcards excluded from any of them.
#pragma once

#include <string>
#include <vector>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCBackupSet;
class CServerEnv;

class QORVDLGS_API CDlgBackupsetModify : public COstrelDialog {
 public:
  // `set` and `env` are not owned. `isNew` 1: the caller adds and stores the set after
  // OK; 0: OK stores the set (Save) and a refusal keeps the dialog open with the text.
  CDlgBackupsetModify(SFCBackupSet* set, CServerEnv* env, int isNew);

  bool OnInitDialog() override;
  // Add and Remove of selection lines.
  void OnCommand(int id) override;
  // A blank name, or a duplicate or blank entry of the selection, is refused with a
  // message and the dialog stays open.
  void OnOK() override;

  // One line of the selection: a folder, its entries (file names, file types or a
  // pattern, comma-separated) and whether its subfolders count.
  struct Line {
    std::string folder, entries;
    bool subfolders = false;
  };

 private:
  void ShowLines();
  // Gives the set the lines as the selection of `type`; false with the error shown.
  bool ApplySelection(int type);

  SFCBackupSet* set_;
  CServerEnv* env_;
  bool isNew_;
  std::vector<Line> lines_;
};
