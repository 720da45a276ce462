// The restore dialog: which of a user's backed-up files to restore (a folder, file
// names, subfolders, a latest date), where to on the server, and what to do with a
// file already there. OK runs the restore on the server with the progress window;
// a file that exists is asked about in a Yes/No box when the choice is "Ask".
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCServer;
class SFCUser;

class QORVDLGS_API CDlgUserRestore : public COstrelDialog {
 public:
  CDlgUserRestore(SFCServer* server, SFCUser* user);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnChange(int id) override;

  // "YYYY-MM-DD" as the DOS date and time of that day's last second; false for a
  // text that is no such date (or outside 1980 to 2107).
  static bool ParseDate(const std::string& text, unsigned long& dosTime);

 private:
  SFCServer* server_;
  SFCUser* user_;
};
