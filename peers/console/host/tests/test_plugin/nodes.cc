/*
 * Implements the test plug-in's nodes. A shared CTestNode base answers the host's questions about
 * tree cells, list columns and cells, the HTML page, menus, sorting and plug-in settings, and the
 * subclasses add icons and children. Children are built lazily: GetItems calls the virtual
 * LoadChildren only while the kChildrenWanted state bit is set, and on success replaces that bit
 * with kChildrenBuilt. A node's Id is its slash-joined path from the root, and Initialize accepts
 * such a path and keeps only its last part. The view info methods return pointers to member
 * structs that the next call overwrites.
 */
#include <cstdlib>
#include <dlfcn.h>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/tests/test_plugin/settings.h"
#include "peers/console/host/tests/test_plugin/test_plugin.h"
#include "platform/paths.h"

OSTREL_IMPLEMENT_DYNCREATE(CTestRootTI);
OSTREL_IMPLEMENT_DYNCREATE(CTestFolderTI);
OSTREL_IMPLEMENT_DYNCREATE(CTestItemTI);
OSTREL_IMPLEMENT_DYNCREATE(CTestBigTI);

// Finds the loaded module that contains this function's own address, so the folder is the
// library's folder and not the process's working directory.
std::string TestPluginFolder() {
  return platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&TestPluginFolder)));
}

TestPluginSettings& TestSettings() {
  // A function-local static built on the first call and shared by every node. The fields are in
  // declaration order: id 0, empty name, null resources, empty help files, offset 0, and the
  // library folder.
  static TestPluginSettings settings{0, "", nullptr, "", "", 0, TestPluginFolder()};
  return settings;
}

std::string CTestNode::Id() {
  CTestNode* parent = dynamic_cast<CTestNode*>(GetParent());
  // Recurses up through parents that are CTestNodes and stops at a null parent or one that is not
  // a CTestNode. For example, beta under Servers under the root gives "Test Console/Servers/beta".
  return parent ? parent->Id() + "/" + name_ : name_;
}

int CTestNode::Initialize(COstrelTreeListItem*, const std::string& name) {
  // A restored node gets its whole path: the caption is its last part.
  size_t slash = name.rfind('/');
  // "Test Console/Servers/beta" becomes "beta". A name without a slash is kept whole, and a
  // trailing slash leaves an empty name.
  name_ = slash == std::string::npos ? name : name.substr(slash + 1);
  return 1;
}

int CTestNode::GetTreeViewInfo(treeListViewInfo*& info, int) {
  // The result is stored in cell_ so the pointer handed back outlives this call. It stays valid
  // until the next view info call on this node.
  cell_ = treeListViewInfo{icon_, icon_, name_, 0};
  info = &cell_;
  return 1;
}

int CTestNode::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  // Column ids come from ListColumns: 1 is the name and 2 is the size in decimal. Any other
  // column, in practice 3, shows the comment.
  std::string text = column == 1 ? name_ : column == 2 ? std::to_string(size) : comment;
  cell_ = treeListViewInfo{icon_, icon_, text, 0};
  info = &cell_;
  return 1;
}

int CTestNode::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                           std::vector<int>& formats, std::vector<int>& ids) {
  // While `resources` is alive, the string loads below use the plug-in's resource handle from
  // TestSettings.
  OstrelResourceStack resources(GetResourceHandle());
  names = {OstrelLoadString(3001), OstrelLoadString(3002), OstrelLoadString(3003)};
  widths = {200, 90, 260};
  // Format 1 right-aligns the size column.
  formats = {0, 1, 0};
  ids = {1, 2, 3};
  return 3;
}

int CTestNode::GetHtmlViewInfo(htmlViewInfo*& info, int) {
  page_.page = TestSettings().folder + "/html/frame.htm";
  page_.lines = {"NodeCaption=" + name_, "NodeImage=", "NodeComment=" + PageComment()};
  // With two or more selected nodes, the page shows a count and the joined names instead. For
  // alpha and beta the lines are "NodeCaption=2 items selected" and "NodeComment=alpha, beta".
  // With zero or one node it shows this node's name and PageComment.
  if (selectedWith_.size() > 1) {
    page_.lines = {OstrelFormatString("NodeCaption=%zu items selected", selectedWith_.size()),
                   "NodeImage=", "NodeComment=" + SelectedNames()};
  }
  info = &page_;
  return 1;
}

int CTestNode::ItemSelected(COstrelTLItemList& selection) {
  // Each call replaces the previous selection. Nodes that are not test nodes are recorded as "?"
  // so the count stays right.
  selectedWith_.clear();
  for (COstrelTreeListItem* node : selection) {
    auto* test = dynamic_cast<CTestNode*>(node);
    selectedWith_.push_back(test ? test->Name() : "?");
  }
  // The trace is how the host's tests see which node was called with what.
  OstrelPluginTrace(1, this, "nodes.cc", __LINE__, 4, ("ItemSelected " + SelectedNames()).c_str());
  return 1;
}

std::string CTestNode::SelectedNames() const {
  std::string names;
  for (const std::string& name : selectedWith_) names += (names.empty() ? "" : ", ") + name;
  return names;
}

int CTestNode::AppMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  // Returns 1 only if menu 1001 loaded from the plug-in's resources.
  return OstrelLoadMenu(1001, menu) ? 1 : 0;
}

int CTestNode::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(1002, menu) ? 1 : 0;
}

// The list view uses the same context menu as the tree.
int CTestNode::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

int CTestNode::InitMenuInfo(int command, int& enable, int& check, int) {
  // At this level only Refresh is enabled. Subclasses override this to enable their own commands.
  enable = command == kCmdRefresh;
  check = 0;
  return 1;
}

int CTestNode::Command(COstrelTLItemList&, int command, int, void*) {
  // Returning 0 tells the caller that this node did not handle the command.
  if (command != kCmdRefresh) return 0;
  SetListInvalid();
  // Marks only collect until InvokeRefresh sends them to the front end in one batch.
  InvokeRefresh();
  return 1;
}

int CTestNode::GetItems(int) {
  // If the children are already built or were never wanted, this succeeds without doing anything.
  if (!(GetState() & kChildrenWanted)) return 1;
  COstrelWaitCursor wait;
  // On failure kChildrenWanted stays set, so the next GetItems tries the build again.
  if (!LoadChildren()) return 0;
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

int CTestNode::SetViewMode(int mode) {
  // Only modes 0 to 3 are accepted. A refused mode leaves viewMode_ unchanged and returns 0.
  if (!HasViewMode(mode)) return 0;
  viewMode_ = mode;
  InvalidateView(2);
  return 1;
}

int CTestNode::Compare(COstrelTreeListItem* other, int column, int) {
  auto* node = dynamic_cast<CTestNode*>(other);
  // A node that is not a CTestNode compares as equal.
  if (!node) return 0;
  if (column == 2) return size < node->size ? -1 : size > node->size ? 1 : 0;
  // Column 2 gives -1, 0 or 1 by size. Column 3 compares comments, and any other column compares
  // names; std::string::compare can return any negative or positive value.
  return (column == 3 ? comment.compare(node->comment) : name_.compare(node->name_));
}

int CTestNode::GetImageListOffset() { return TestSettings().imageListOffset; }
std::string CTestNode::GetPluginName() { return TestSettings().name; }
void* CTestNode::GetResourceHandle() { return TestSettings().resources; }
std::string CTestNode::GetMessageHelpFile() { return TestSettings().messageHelpFile; }
std::string CTestNode::GetHelpFile() { return TestSettings().helpFile; }
// The caption is fixed whatever id is passed.
std::string CTestNode::GetPluginCaption(int) { return "Test Console"; }

int CTestRootTI::Initialize(COstrelTreeListItem* parent, const std::string& name) {
  // An empty name gives "Test Console", which then becomes the first segment of every node's Id.
  CTestNode::Initialize(parent, name.empty() ? "Test Console" : name);
  icon_ = 0;
  // Loads icons 0 to 3 at both 16 and 32 pixel sizes. These indexes match the icon_ values: root
  // 0, folder 1, item 2, big list 3.
  for (int i = 0; i < 4; ++i) {
    static const char* kIcons[] = {"console.svg", "folder.svg", "item.svg", "list.svg"};
    ModifyImageList(16, i, kIcons[i]);
    ModifyImageList(32, i, kIcons[i]);
  }
  return 1;
}

bool CTestRootTI::LoadChildren() {
  // The children are added in a fixed order (Servers, Archive, Big list), and the tests expect
  // that order. Each child is initialized before AddChild takes ownership.
  for (const char* name : {"Servers", "Archive"}) {
    auto folder = std::make_unique<CTestFolderTI>();
    folder->Initialize(this, name);
    AddChild(std::move(folder));
  }
  auto big = std::make_unique<CTestBigTI>();
  big->Initialize(this, "Big list");
  AddChild(std::move(big));
  return true;
}

bool CTestBigTI::LoadChildren() {
  const char* rows = std::getenv("OSTREL_TEST_ROWS");
  // OSTREL_TEST_ROWS overrides the default of 10000. Text that strtol cannot parse gives 0, and a
  // value of zero or less adds no rows.
  long count = rows ? std::strtol(rows, nullptr, 10) : 10000;
  for (long i = 0; i < count; ++i) {
    auto item = std::make_unique<CTestItemTI>();
    char name[32];
    // Zero-padding to five digits makes name order match number order up to row 99999, for example
    // "row 00042".
    std::snprintf(name, sizeof name, "row %05ld", i);
    item->Initialize(this, name);
    // Sizes repeat between 0 and 999. For example, row 150 gives 1050 % 1000 = 50.
    item->size = i * 7 % 1000;
    item->comment = "generated row";
    AddChild(std::move(item));
  }
  return true;
}
