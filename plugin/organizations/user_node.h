// CSUserTI: one user of an organization: a row of the organization's list with eleven
// columns, the user's page, its commands and its backup logs below it.
#pragma once

#include <string>
#include <vector>

#include "plugin/framework/plugin_node.h"

class SFCUser;
class CSOrganizationTI;

class CSUserTI : public CPluginNode {
 public:
  CSUserTI() = default;

  void Attach(SFCUser* user) { user_ = user; }
  SFCUser* GetUser() const { return user_; }

  // ---- Host operations.
  // Reads the user again when an update is due (trace "Refresh User: %s").
  int Refresh() override;
  int LoadChildren() override;
  int GetIcon() override;
  // Columns 1 to 11 of the organization's list; no values while the tree is busy.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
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

  // Reads the user again from the server and redraws its row.
  void Reread() {
    refreshWanted_ = true;
    Refresh();
    SetInvalid();
  }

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
  int RestoreFiles();
  int ExportDatabase();
  int MoveUserData();
  void Trace(const char* format);
  // Reads the row's texts and icon from the user object once; Refresh reads them
  // again. A row drawn many times asks the server nothing more, even for a user the
  // server no longer has.
  void ReadRow();

  SFCUser* user_ = nullptr;
  bool refreshWanted_ = false;
  bool shown_ = false;
  bool rowRead_ = false;
  std::vector<std::string> row_;
  int icon_ = 0;
};
