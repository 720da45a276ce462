/*
 * Gives plug-in nodes their base behaviour. Each node gets a process-unique handle in a registry
 * of live nodes, owns its children through unique pointers, and answers every optional query with
 * an empty or neutral default. The notification calls a node makes (marking cells, lists, pages or
 * removals, navigating, invalidating the view, setting images or the output view) go to the
 * current console and do nothing when there is none. Handles let the console and the clipboard
 * find a node again without keeping pointers that might dangle.
 */
#include "peers/console/host/node.h"

#include <unordered_map>

#include "peers/console/host/console.h"
#include "peers/console/host/output_view.h"

namespace {

// Starts at 1, so 0 is never the handle of a live node.
unsigned long gNextHandle = 1;
// Live nodes by handle; nodes are made and destroyed on the UI thread only.
std::unordered_map<unsigned long, COstrelTreeListItem*>& LiveNodes() {
  static std::unordered_map<unsigned long, COstrelTreeListItem*> nodes;
  return nodes;
}

}  // namespace

COstrelTreeListItem* OstrelConsole::FindHandle(unsigned long handle) {
  auto it = LiveNodes().find(handle);
  return it == LiveNodes().end() ? nullptr : it->second;
}

COstrelTreeListItem::COstrelTreeListItem() : handle_(gNextHandle++) {
  // A node is findable by handle from construction until its destructor runs.
  LiveNodes()[handle_] = this;
}

COstrelTreeListItem::~COstrelTreeListItem() {
  // Children are destroyed first, each leaving the registry, before this node's own handle goes.
  children_.clear();
  LiveNodes().erase(handle_);
}

std::string COstrelTreeListItem::Id() { return ""; }
// The defaults report success for Initialize, Refresh and GetItems, and "nothing offered" (0, null
// info, no columns) for the optional queries below.
int COstrelTreeListItem::Initialize(COstrelTreeListItem*, const std::string&) { return 1; }
int COstrelTreeListItem::Refresh() { return 1; }
int COstrelTreeListItem::GetDefaultFilter() { return 0; }
int COstrelTreeListItem::AppMenuInfo(OstrelMenu&) { return 0; }
int COstrelTreeListItem::CtrlMenuInfo(OstrelMenu&) { return 0; }
int COstrelTreeListItem::TreeMenuInfo(OstrelMenu&) { return 0; }
int COstrelTreeListItem::ListMenuInfo(OstrelMenu&) { return 0; }
int COstrelTreeListItem::DropMenuInfo(OstrelMenu&) { return 0; }
// Every command is enabled and unchecked unless a node overrides this.
int COstrelTreeListItem::InitMenuInfo(int, int& enable, int& check, int) {
  enable = 1;
  check = 0;
  return 1;
}
int COstrelTreeListItem::GetHtmlViewInfo(htmlViewInfo*& info, int) {
  info = nullptr;
  return 0;
}
int COstrelTreeListItem::GetTreeViewInfo(treeListViewInfo*& info, int) {
  info = nullptr;
  return 0;
}
int COstrelTreeListItem::GetListViewInfo(treeListViewInfo*& info, int, int) {
  info = nullptr;
  return 0;
}
int COstrelTreeListItem::ListColumns(std::vector<std::string>&, std::vector<int>&,
                                     std::vector<int>&, std::vector<int>&) {
  return 0;
}
int COstrelTreeListItem::HasTreeItems() { return 0; }
int COstrelTreeListItem::GetItems(int) { return 1; }
int COstrelTreeListItem::Command(COstrelTLItemList&, int, int, void*) { return 0; }
int COstrelTreeListItem::OnHTMLNavigate(const std::string&) { return 0; }
int COstrelTreeListItem::Drop(COstrelTLItemList&, int) { return 0; }
int COstrelTreeListItem::DropFiles(const std::vector<std::string>&) { return 0; }
int COstrelTreeListItem::GetClipboardFormat() { return 0; }
int COstrelTreeListItem::CanDrag() { return 0; }
int COstrelTreeListItem::CanDrop(COstrelTLItemList&, int) { return 0; }
int COstrelTreeListItem::CanDropFiles() { return 0; }
int COstrelTreeListItem::GetContextHelpId() { return 0; }
int COstrelTreeListItem::GetIcon() { return 0; }
int COstrelTreeListItem::CanEdit() { return 0; }
int COstrelTreeListItem::EndEdit(const std::string&) { return 0; }
int COstrelTreeListItem::ItemSelected(COstrelTLItemList&) { return 0; }
int COstrelTreeListItem::Compare(COstrelTreeListItem*, int, int) { return 0; }
int COstrelTreeListItem::SortTreeItems() { return 0; }
// Only the report mode is offered by default, and it is also the mode reported.
int COstrelTreeListItem::HasViewMode(int mode) { return mode == kReport; }
int COstrelTreeListItem::SetViewMode(int) { return 0; }
int COstrelTreeListItem::GetViewMode() { return kReport; }
int COstrelTreeListItem::GetViewModeExtendedStyle() { return 0; }
int COstrelTreeListItem::GetCustomView() { return 0; }
int COstrelTreeListItem::GetFrameMargins(OstrelRect& rect, int& flag) {
  rect = OstrelRect{};
  flag = 0;
  return 0;
}

void COstrelTreeListItem::SetInvalid() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->MarkCell(this);
}
void COstrelTreeListItem::SetListInvalid() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->MarkList(this);
}
void COstrelTreeListItem::SetListUpdated() {
  if (OstrelConsole* console = OstrelConsole::Current()) {
    // Marks each direct child's cell, not the node itself and not deeper descendants.
    for (auto& child : children_) console->MarkCell(child.get());
  }
}
void COstrelTreeListItem::SetRedraw() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->MarkPage(this);
}
void COstrelTreeListItem::SetDeleted() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->MarkRemoved(this, true);
}
void COstrelTreeListItem::SetRemoved() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->MarkRemoved(this, false);
}

int COstrelTreeListItem::NavigateTo(const std::string& path) {
  OstrelConsole* console = OstrelConsole::Current();
  return console && console->NavigateTo(path) ? 1 : 0;
}

int COstrelTreeListItem::ModifyImageList(int size, int index, const std::string& icon) {
  OstrelConsole* console = OstrelConsole::Current();
  // A negative index is refused with 0 and no image is set.
  if (!console || index < 0) return 0;
  console->SetImage(size, index, icon);
  return 1;
}

void COstrelTreeListItem::InvokeRefresh() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->InvokeRefresh();
}
void COstrelTreeListItem::InvalidateView(int flags) {
  if (OstrelConsole* console = OstrelConsole::Current()) console->InvalidateView(flags);
}
void COstrelTreeListItem::ExploreFrom(const std::string& path, const std::string& item) {
  OstrelConsole* console = OstrelConsole::Current();
  if (!console) return;
  // Example: path "/Servers" with item "alpha" tries "/Servers/alpha" and, when that cannot be
  // reached, "/Servers" alone.
  std::string target = item.empty() ? path : path + "/" + item;
  if (!console->NavigateTo(target)) console->NavigateTo(path);
}
void COstrelTreeListItem::SetOutputView(COstrelOutputView* view, int headerPosition,
                                        const std::string& caption, int flag) {
  if (OstrelConsole* console = OstrelConsole::Current()) {
    console->SetOutputView(view, headerPosition, caption, flag);
  }
}
void COstrelTreeListItem::ShowOutputView(int flag) {
  if (OstrelConsole* console = OstrelConsole::Current()) console->ShowOutputView(flag != 0);
}

COstrelTreeListItem* COstrelTreeListItem::AddChild(std::unique_ptr<COstrelTreeListItem> child) {
  return InsertChild(children_.size(), std::move(child));
}

COstrelTreeListItem* COstrelTreeListItem::InsertChild(size_t position,
                                                      std::unique_ptr<COstrelTreeListItem> child) {
  if (!child) return nullptr;
  child->parent_ = this;
  // Positions past the end append: position 10 among 3 children inserts at 3. The child is owned
  // here, and the returned pointer stays valid until it is detached or destroyed.
  if (position > children_.size()) position = children_.size();
  children_.insert(children_.begin() + static_cast<long>(position), std::move(child));
  return children_[position].get();
}

void COstrelTreeListItem::InsertChildren(
    std::vector<std::pair<size_t, std::unique_ptr<COstrelTreeListItem>>> placed) {
  // One merge of the old and the new children, instead of one shift of the vector per
  // child: a list of thousands of children is built in linear time.
  std::vector<std::unique_ptr<COstrelTreeListItem>> merged;
  merged.reserve(children_.size() + placed.size());
  size_t old = 0;
  // Positions are indices into the old children, read in the given order; each new child lands
  // before the old child at its position. Example: old [A, B, C] with (1, X), (1, Y), (3, Z) gives
  // A, X, Y, B, C, Z. Null entries are skipped.
  for (auto& [position, child] : placed) {
    if (!child) continue;
    // Old children already moved are not revisited, so a position smaller than an earlier one
    // inserts at the current point.
    for (; old < children_.size() && old < position; ++old) merged.push_back(std::move(children_[old]));
    child->parent_ = this;
    merged.push_back(std::move(child));
  }
  // Children placed past the end come after all the remaining old children.
  for (; old < children_.size(); ++old) merged.push_back(std::move(children_[old]));
  children_ = std::move(merged);
}

std::unique_ptr<COstrelTreeListItem> COstrelTreeListItem::DetachChild(COstrelTreeListItem* child) {
  // Linear search among direct children only; a node elsewhere in the tree gives nullptr.
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<COstrelTreeListItem> taken = std::move(*it);
      children_.erase(it);
      // The detached node keeps its handle and stays findable; the caller now owns it.
      taken->parent_ = nullptr;
      return taken;
    }
  }
  return nullptr;
}

void COstrelOutputView::AddRow(std::vector<std::string> row) {
  rows.push_back(std::move(row));
  // Every row added notifies the front end at once, as Clear does below.
  if (OstrelConsole* console = OstrelConsole::Current()) console->Frontend().OutputViewChanged();
}

void COstrelOutputView::Clear() {
  rows.clear();
  if (OstrelConsole* console = OstrelConsole::Current()) console->Frontend().OutputViewChanged();
}

int COstrelTreeListItem::Search(const std::string&, size_t, std::vector<OstrelSearchHit>& hits) {
  // The default finds nothing: the hits are emptied and 0 is returned.
  hits.clear();
  return 0;
}
