// CSUserTI: one user of an organization: a row of the organization's list with eleven
// columns, the user's page, its commands and its backup logs below it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/dialogs/reports/report_kind.h"
#include "plugin/framework/plugin_node.h"

class SFCUser;
class CBackupLogTI;
class CSOrganizationTI;
class COstrelOutputView;

class CSUserTI : public CPluginNode {
 public:
  CSUserTI();
  ~CSUserTI() override;

  void Attach(SFCUser* user) { user_ = user; }
  SFCUser* GetUser() const { return user_; }

  // ---- Host operations.
  // Reads the user again when an update is due (trace "Refresh User: %s").
  int Refresh() override;
  // One child, the user's "Backup Log" folder, made when the host first wants the
  // user's children (only for a user that is opened, never for one merely listed).
  // The user's own list shows it by name, in the one column every folder has.
  int LoadChildren() override;
  int GetIcon() override;
  // Columns 1 to 11 of the organization's list; no values while the tree is busy.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int CanEdit() override { return 1; }
  int EndEdit(const std::string& newName) override;
  int CanDrag() override;
  int GetClipboardFormat() override;
  int CanDrop(COstrelTLItemList& items, int operation) override;
  int Drop(COstrelTLItemList& items, int operation) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int ItemSelected(COstrelTLItemList& selection) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // Auto-update: event 1 reads the user again and redraws it (trace "AutoUpdate
  // User: %s"); before the row was ever shown only notes that an update is due.
  void OnEvent(int event) override;

  // The custom view: binds the process's restore view (template 1054) to this user
  // and shows it. The template id, or 0 when the user's files cannot be read.
  int GetCustomView() override;
  // The restore view lists `rows` ("Last modified", "Revision Date") in this node's
  // output view "Files to restore", made on first use.
  void ShowFilesToRestore(const std::vector<std::vector<std::string>>& rows);
  // The restore view went away from this user: the output view goes, the page is
  // drawn as before.
  void RestoreViewClosed();
  bool RestoreViewShown() const { return restoreShown_; }

  // Reads the user again from the server and redraws its row.
  void Reread() {
    refreshWanted_ = true;
    Refresh();
    SetInvalid();
  }

  // The user's "Backup Log" child, made first when needed; nullptr when it cannot be.
  CBackupLogTI* BackupLogs();

  // The organization node holding this user.
  CSOrganizationTI* Organization() const;
  // Deletes the user (no question asked). 1, or 0 after the error box.
  int Delete();

 private:
  void ShowError(const std::string& text);
  int Properties();
  int ClearPassword();
  int RestoreMigrated();
  int GoToConfiguration();
  // Selects the "Backup Log" child (the page's "Backup logs" link).
  int GoToBackupLogs();
  int RestoreFiles();
  int ExportDatabase();
  int MoveUserData();
  void Trace(const char* format);
  // Reads the row's texts and icon from the user object once; Refresh reads them
  // again. A row drawn many times asks the server nothing more, even for a user the
  // server no longer has.
  void ReadRow();
  // No values are shown while the tree is busy or the node has no user.
  bool RowBusy() const;
  // The row's icon; the plain user icon while busy.
  int RowIcon(bool busy);
  int MoveToServer();
  int Report(ReportKind kind);

  SFCUser* user_ = nullptr;
  bool refreshWanted_ = false;
  bool shown_ = false;
  bool rowRead_ = false;
  std::vector<std::string> row_;
  int icon_ = 0;
  std::unique_ptr<COstrelOutputView> output_;
  bool restoreShown_ = false;
};
