/*
 * Supplies the host-facing defaults every plug-in node shares, plus the sorted child insertion its
 * subclasses use. Page, tree and list requests refill the members page_ or cell_ and hand back
 * pointers to them, so each answer holds only until the next request to the same node. The view
 * mode lives in viewMode_ and is checked through the virtual HasViewMode, so subclasses can narrow
 * it. Children are kept in case-insensitive name order by SortedPosition, the two InsertSorted
 * overloads and PlaceSorted.
 */
#include "plugin/framework/plugin_node.h"

#include <strings.h>

#include <algorithm>

#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"

std::string CPluginNode::Id() {
  COstrelTreeListItem* parent = GetParent();
  // Recurses up the parents: a node "SRV1" under "Root" gives "Root/SRV1".
  return parent ? parent->Id() + "/" + name_ : name_;
}

int CPluginNode::Initialize(COstrelTreeListItem*, const std::string& name) {
  size_t slash = name.rfind('/');
  // A restored path "Root/SRV1/Tools" gives "Tools"; a name with no slash is kept whole. The
  // parent argument is ignored.
  name_ = slash == std::string::npos ? name : name.substr(slash + 1);
  return 1;
}

int CPluginNode::AppMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuPlugin, menu) ? 1 : 0;
}

int CPluginNode::InitMenuInfo(int command, int& enable, int& check, int) {
  // Other commands leave enable as the caller passed it; check is always cleared.
  if (command == kCmdPluginDisabled) enable = 0;
  if (command == kCmdRefresh) enable = 1;
  check = 0;
  return 1;
}

int CPluginNode::Command(COstrelTLItemList&, int command, int, void*) {
  if (command != kCmdRefresh) return 0;
  Refresh();
  SetListInvalid();
  InvokeRefresh();
  return 1;
}

void CPluginNode::PassOnToSelection(COstrelTLItemList& selection, int command, int extra,
                                    void* data) {
  // The nodes passed on to are not first in the selection, so if their Command calls this again it
  // returns here and the command is not passed on twice.
  if (!selection.empty() && selection.front() != this) return;
  for (COstrelTreeListItem* other : selection) {
    if (other != this) other->Command(selection, command, extra, data);
  }
}

int CPluginNode::GetHtmlViewInfo(htmlViewInfo*& info, int kind) {
  if (kind == kTutorialPage) {
    page_.page = Settings().installFolder + "/tutorial/tutorial.htm";
    page_.lines.clear();
    AppendNavigationLines();
  } else {
    BuildNodePage();
  }
  info = &page_;
  return 1;
}

int CPluginNode::GetTreeViewInfo(treeListViewInfo*& info, int) {
  int icon = GetIcon();
  cell_ = treeListViewInfo{icon, icon, name_, 0};
  info = &cell_;
  return 1;
}

int CPluginNode::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  cell_ = treeListViewInfo{icon, icon, column == 1 ? name_ : "", 0};
  info = &cell_;
  return 1;
}

int CPluginNode::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                             std::vector<int>& formats, std::vector<int>& ids) {
  return NameListColumns(names, widths, formats, ids);
}

int CPluginNode::GetItems(int) {
  // Once the children are built the flag is cleared and later calls return 1 at once. A failed
  // LoadChildren leaves the flag set, so the next call tries again.
  if (!(GetState() & kChildrenWanted)) return 1;
  COstrelWaitCursor wait;
  if (!LoadChildren()) return 0;
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

int CPluginNode::HasViewMode(int mode) { return mode >= kLargeIcons && mode <= kReport ? 1 : 0; }

int CPluginNode::GetViewMode() {
  // The repair uses the virtual check, so a subclass that allows only the report mode turns any
  // other stored mode into kReport.
  if (!HasViewMode(viewMode_)) viewMode_ = kReport;
  return viewMode_;
}

int CPluginNode::SetViewMode(int mode) {
  if (!HasViewMode(mode)) return 0;
  viewMode_ = mode;
  InvalidateView(2);
  InvokeRefresh();
  return 1;
}

int CPluginNode::GetFrameMargins(OstrelRect& rect, int&) {
  rect = OstrelRect{viewMode_ == kPageOnly ? 0 : 150, 84, 0, 0};
  return 1;
}

int CPluginNode::Compare(COstrelTreeListItem* other, int, int) {
  auto* node = dynamic_cast<CPluginNode*>(other);
  return node ? strcasecmp(name_.c_str(), node->name_.c_str()) : 0;
}

void CPluginNode::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image.clear();
  comment.clear();
}

size_t CPluginNode::SortedPosition(const std::string& name, bool& equal) {
  equal = false;
  size_t position = 0;
  for (; position < ChildCount(); ++position) {
    auto* sibling = dynamic_cast<CPluginNode*>(Child(position));
    // Children that are not CPluginNode are skipped and count as neither smaller nor greater.
    if (!sibling) continue;
    int order = strcasecmp(name.c_str(), sibling->GetName().c_str());
    if (order == 0) equal = true;
    // Equal names do not stop the walk. With children alpha, Beta, delta and the name "beta",
    // equal becomes true at Beta and the walk stops at delta, giving 2.
    if (order < 0) break;
  }
  return position;
}

CPluginNode* CPluginNode::InsertSorted(std::unique_ptr<CPluginNode> child) {
  bool equal = false;
  size_t position = SortedPosition(child->GetName(), equal);
  // The rejected child is destroyed when the unique_ptr parameter goes out of scope.
  if (equal) return nullptr;
  return static_cast<CPluginNode*>(InsertChild(position, std::move(child)));
}

size_t CPluginNode::InsertSorted(std::vector<std::unique_ptr<CPluginNode>> children) {
  auto order = [](const std::unique_ptr<CPluginNode>& a, const std::unique_ptr<CPluginNode>& b) {
    return strcasecmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
  };
  // Stable, so that of equal names the one that came first is kept, as one-by-one
  // insertion keeps it.
  std::stable_sort(children.begin(), children.end(), order);
  std::vector<std::pair<size_t, std::unique_ptr<COstrelTreeListItem>>> placed;
  placed.reserve(children.size());
  size_t position = 0;
  const CPluginNode* previous = nullptr;
  for (std::unique_ptr<CPluginNode>& child : children) {
    const char* name = child->GetName().c_str();
    // In the sorted batch, a name equal to the one examined just before is a later duplicate and
    // is dropped.
    if (previous != nullptr && strcasecmp(previous->GetName().c_str(), name) == 0) continue;
    previous = child.get();
    // The present children are in name order: one walk over them places all the new
    // ones, each before the first greater name, as SortedPosition would.
    bool equal = false;
    // position is not reset between children: the batch is sorted, so each name's place is at or
    // after the previous one. With present b, d and batch a, c, C, e, the C is dropped and a goes
    // at 0, c at 1, e at 2, all indices into the list as it stood before any insertion.
    for (; position < ChildCount(); ++position) {
      auto* sibling = dynamic_cast<CPluginNode*>(Child(position));
      if (sibling == nullptr) continue;
      int compared = strcasecmp(name, sibling->GetName().c_str());
      if (compared < 0) break;
      if (compared == 0) equal = true;
    }
    if (!equal) placed.emplace_back(position, std::move(child));
  }
  size_t inserted = placed.size();
  InsertChildren(std::move(placed));
  return inserted;
}

void CPluginNode::PlaceSorted(CPluginNode* child) {
  std::unique_ptr<COstrelTreeListItem> held = DetachChild(child);
  // A pointer that is not one of the children yields nothing, and nothing moves.
  if (held == nullptr) return;
  bool equal = false;
  // Detached first so the child is not compared with itself. equal is ignored, so the child lands
  // after any child of an equal name.
  InsertChild(SortedPosition(child->GetName(), equal), std::move(held));
  SetListInvalid();
}

void CPluginNode::BuildNodePage() {
  std::string caption, image, comment;
  // GetPageData is virtual, so subclasses supply the caption, image and comment.
  GetPageData(caption, image, comment);
  page_ = NodePage(Settings().installFolder, GetViewMode(), caption, image, comment);
}

void CPluginNode::AppendNavigationLines() {
  for (std::string& line : NavigationLines(Id(), ServerChildCaptions())) {
    page_.lines.push_back(std::move(line));
  }
}
