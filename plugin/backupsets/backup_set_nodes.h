// The backup sets folders and their sets: the folder under a configuration (its sets,
// pasted and dropped sets moved into it) and the server's "All Backup Sets" (every
// set of every configuration); one node per set, and below a set one line per entry
// of its file selection.
#pragma once

#include <string>

#include "plugin/framework/plugin_node.h"

class SFCBackupSet;
class SFCUserConfiguration;
class SFCAllBackupSets;

// Commands of these nodes.
enum : int {
  kCmdBackupSetCut = 35006,
  kCmdBackupSetCopy = 35007,
  kCmdPaste = 35025,
  kCmdAssignBackupSets = 41086,
  kCmdGoToConfiguration = 41076,
  kCmdRemoveFromConfiguration = 41108,
  kCmdCopyBackupSet = 41136,
};

// The command that sets schedule type `type` (0 to 6) on a set; 0 for another type.
int ScheduleTypeCommand(int type);
// The schedule type a command sets; -1 when it is not one of the seven.
int ScheduleTypeOfCommand(int command);

// A backup sets folder: under a configuration (found through IConfigurationContext)
// its sets, else every set of the server.
class CAllBackupSetEnumTI : public CPluginNode {
 public:
  int GetIcon() override { return 1; }
  int HasTreeItems() override { return 1; }
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // The sets, read again from the server.
  int LoadChildren() override;
  int Refresh() override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Under a configuration: new set (35024), paste (35025), assign (41086).
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // Sets of this server dropped on a configuration's folder.
  int CanDrop(COstrelTLItemList& items, int operation) override;
  int Drop(COstrelTLItemList& items, int operation) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // The configuration the folder belongs to; nullptr for "All Backup Sets".
  SFCUserConfiguration* Configuration();

 private:
  // The Yes/No question before sets are moved here; true for Yes.
  bool AskToMove();
  // Moves each set of `items` here: from the configuration it shows under, or with
  // `fromUnassigned` from the unassigned one (sets taken from "All Backup Sets"); stops
  // at the first refusal.
  void MoveHere(COstrelTLItemList& items, bool fromUnassigned);
  void NewBackupSet();
  void RebuildAndRefresh();
};

// What both kinds of set node share: the set, its list line, page and file selection.
class CBackupSetNode : public CPluginNode {
 public:
  void Attach(SFCBackupSet* set);
  int GetIcon() override;
  int HasTreeItems() override { return 1; }
  SFCBackupSet* GetBackupSet() const { return set_; }
  // The name of the configuration holding the set (the unassigned one's when none).
  std::string ConfigurationName() const;

  int CanDrag() override { return set_ != nullptr ? 1 : 0; }
  int CanEdit() override { return 1; }
  // Takes the name and gives it to the set; always accepted, nothing saved here.
  int EndEdit(const std::string& newName) override;
  // The columns of the file selection lines below the set.
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // Columns 2 to 8: schedule type, method, local revisions, server revisions, days
  // deleted files are kept, grace period, configuration.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  // One line per entry of the file selection, the excluded wildcards last.
  int LoadChildren() override;
  int Refresh() override;
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 protected:
  // Properties: the backup set dialog; true when it was confirmed.
  bool EditProperties();
  void GoToConfiguration();
  SFCBackupSet* set_ = nullptr;
  std::string cellText_;
};

// A set under a configuration's folder.
class CUserBackupSetTI : public CBackupSetNode {
 public:
  int GetClipboardFormat() override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Every command runs here and is passed on to the other selected sets.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;

 private:
  int RunOne(int command);
};

// A set under "All Backup Sets".
class CAllBackupSetTI : public CBackupSetNode {
 public:
  int GetClipboardFormat() override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;

 private:
  // Removes the set from its configuration on the server. True when done.
  bool Delete();
  void CopyToServers();
};

// One entry of a set's file selection: a folder, a file in one, a wildcard, or an
// excluded wildcard.
class CUserBackupDeclDisp : public CPluginNode {
 public:
  CUserBackupDeclDisp(const std::string& text, const std::string& detail, bool excluded,
                      int scheduleType);
  int GetIcon() override;
  int HasTreeItems() override { return 0; }
  // Column 2: the detail (subfolders, pattern); column 3: "Excluded" or "Included".
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  bool IsExcluded() const { return excluded_; }
  int GetScheduleType() const { return scheduleType_; }

 private:
  std::string detail_;
  bool excluded_;
  int scheduleType_;
};
