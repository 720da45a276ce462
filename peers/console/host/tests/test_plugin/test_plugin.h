// The host's own test plug-in: a small tree that exercises every host service.
//   Test Console
//   ├── Servers   (alpha, beta, gamma; built on first expansion)
//   ├── Archive   (empty; drop and paste target)
//   └── Big list  (OSTREL_TEST_ROWS rows, 10000 by default)
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/node.h"
#include "peers/console/host/output_view.h"

// Command ids, the same in the menus of test_plugin.ENU and in the page links.
enum : int {
  kCmdDelete = 35009, kCmdProperties = 35010, kCmdNew = 35024, kCmdPaste = 35025,
  kCmdWizard = 35030, kCmdProgress = 35031, kCmdAsk = 35032, kCmdExport = 35033,
  kCmdOutput = 35034, kCmdReport = 35035, kCmdBrokenReport = 35036, kCmdRefresh = 40007,
};
// Dialog templates and controls.
enum : int {
  kDlgNewItem = 200, kCtlName = 1001, kCtlCopies = 1002, kCtlActive = 1003,
  kPageGeneral = 201, kPageOptions = 202, kCtlComment = 1010, kCtlMode = 1011, kCtlColumns = 1012,
  kWizardFirst = 210, kWizardSecond = 211, kWizardThird = 212, kCtlWizardName = 1020,
};
constexpr int kTestClipboardFormat = 7;

// What all test nodes share: a name, a size and comment shown as list columns, a
// view mode, and the plug-in-wide settings.
class CTestNode : public COstrelTreeListItem {
 public:
  std::string Id() override;
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;
  int GetTreeViewInfo(treeListViewInfo*& info, int column) override;
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  // Keeps the selection and traces it; a selection of several makes the page count
  // and name them.
  int ItemSelected(COstrelTLItemList& selection) override;
  int AppMenuInfo(OstrelMenu& menu) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int GetItems(int flag) override;
  int HasViewMode(int mode) override { return mode >= 0 && mode <= 3; }
  int SetViewMode(int mode) override;
  int GetViewMode() override { return viewMode_; }
  int GetIcon() override { return icon_; }
  int Compare(COstrelTreeListItem* other, int column, int flag) override;
  int GetImageListOffset() override;
  std::string GetPluginName() override;
  void* GetResourceHandle() override;
  std::string GetMessageHelpFile() override;
  std::string GetHelpFile() override;
  std::string GetPluginCaption(int id) override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  long size = 0;
  std::string comment;

 protected:
  // Builds the children; the default node has none.
  virtual bool LoadChildren() { return true; }
  // The page's comment (links, text).
  virtual std::string PageComment() { return comment; }

  std::string name_;
  int viewMode_ = kReport;
  int icon_ = 1;
  // The names of the selection ItemSelected last had ("beta, alpha").
  std::vector<std::string> selectedWith_;
  std::string SelectedNames() const;

 private:
  treeListViewInfo cell_;
  htmlViewInfo page_;
};

class CTestItemTI : public CTestNode {
 public:
  CTestItemTI() { icon_ = 2; }
  int CanDrag() override { return 1; }
  int GetClipboardFormat() override { return kTestClipboardFormat; }
  int CanEdit() override { return 1; }
  int EndEdit(const std::string& newName) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int GetItems(int) override { return 1; }

 protected:
  std::string PageComment() override;
};

class CTestFolderTI : public CTestNode {
 public:
  CTestFolderTI() { icon_ = 1; }
  int HasTreeItems() override { return 1; }
  int CanDrop(COstrelTLItemList& items, int operation) override;
  int Drop(COstrelTLItemList& items, int operation) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Adds a child named `name` in name order; nullptr when the name is taken.
  CTestItemTI* AddSorted(const std::string& name);
  // How often the children were built (lazy loading).
  int loads = 0;
  COstrelOutputView output;

 protected:
  bool LoadChildren() override;
  std::string PageComment() override;

 private:
  // Moves (operation 2) or copies (1) the items here.
  void TakeItems(COstrelTLItemList& items, int operation);
  void NewItem();
  void Properties();
  void Wizard();
  void Progress();
  void Ask();
  void Export();
  void Paste();
};

class CTestBigTI : public CTestNode {
 public:
  CTestBigTI() { icon_ = 3; }
  int HasTreeItems() override { return 1; }

 protected:
  bool LoadChildren() override;
};

class CTestRootTI : public CTestNode {
 public:
  int HasTreeItems() override { return 1; }
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;

 protected:
  bool LoadChildren() override;
};

// A page link that selects the node at `path`.
std::string NavigationLink(const std::string& path, const std::string& text);

// The folder this plug-in's data lives in (its library's folder).
std::string TestPluginFolder();
