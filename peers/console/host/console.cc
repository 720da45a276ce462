/*
 * Holds the console tree's root, the selection and the pending view changes, and mediates between
 * node objects and the front end. The most recently constructed console is published through an
 * atomic pointer for the static lookups. Node edits only mark handles in the cell, list, page and
 * removed sets, and InvokeRefresh later drains them into one OstrelChanges for the front end. A
 * removed node is detached into a graveyard, which a task posted to the UI loop clears, so the
 * node outlives the operation that removed it.
 */
#include "peers/console/host/console.h"

#include <atomic>
#include <string_view>

#include "peers/console/host/host_services.h"
#include "peers/console/host/output_view.h"
#include "peers/console/host/server_list_import.h"
#include "platform/paths.h"

namespace {
// Set by each constructor, and cleared by the destructor only while it still names that console.
std::atomic<OstrelConsole*> gConsole{nullptr};

// Returns the set's handles in ascending order and empties the set, so each mark reaches the front
// end once.
std::vector<unsigned long> Drain(std::set<unsigned long>& marks) {
  std::vector<unsigned long> out(marks.begin(), marks.end());
  marks.clear();
  return out;
}

// Walks parents from node upward; true when ancestor is node itself or one of its parents, false
// for a null node.
bool IsAncestorOrSelf(COstrelTreeListItem* ancestor, COstrelTreeListItem* node) {
  for (; node; node = node->GetParent()) {
    if (node == ancestor) return true;
  }
  return false;
}

// Each child's Id() that is `path` or a prefix of it ending at a "/".
bool LeadsTo(const std::string& id, const std::string& path) {
  // Example: id "a/b" leads to "a/b" and "a/b/c" but not to "a/bc"; an empty id leads nowhere.
  return !id.empty() && path.compare(0, id.size(), id) == 0 &&
         (path.size() == id.size() || path[id.size()] == '/');
}

}  // namespace

OstrelConsole::OstrelConsole(OstrelUiLoop& loop, OstrelFrontend& frontend)
    : loop_(loop), frontend_(frontend) {
  gConsole = this;
}

OstrelConsole::~OstrelConsole() {
  // Buried nodes go first, then the root. The compare-exchange leaves the global alone if a newer
  // console has already replaced this one.
  graveyard_.clear();
  root_.reset();
  OstrelConsole* expected = this;
  gConsole.compare_exchange_strong(expected, nullptr);
}

OstrelConsole* OstrelConsole::Current() { return gConsole.load(); }

OstrelFrontend* OstrelConsole::CurrentFrontend() {
  OstrelConsole* console = Current();
  return console ? &console->frontend_ : nullptr;
}

OstrelUiLoop* OstrelConsole::CurrentLoop() {
  OstrelConsole* console = Current();
  return console ? &console->loop_ : nullptr;
}

void OstrelConsole::SetRoot(std::unique_ptr<COstrelTreeListItem> root) {
  root_ = std::move(root);
  // The selection is kept as a handle rather than a pointer; with no root it is 0.
  selected_ = root_ ? root_->Handle() : 0;
}

bool OstrelConsole::EnsureChildren(COstrelTreeListItem* node) {
  // Only a node flagged kChildrenWanted loads its children; any other node, and null, counts as
  // already loaded.
  if (!node || !(node->GetState() & COstrelTreeListItem::kChildrenWanted)) return true;
  return node->GetItems(COstrelTreeListItem::kChildrenWanted) != 0;
}

COstrelTreeListItem* OstrelConsole::FindPath(const std::string& path) {
  // Descends from the root, at each level following the first child whose Id leads to path and
  // loading children on the way. Example: for "r/a/b", Ids "r", "r/a", "r/a/b" are visited in that
  // order. Returns null when the root or any level has no matching child.
  COstrelTreeListItem* node = root_.get();
  if (!node || !LeadsTo(node->Id(), path)) return nullptr;
  while (node->Id() != path) {
    // The result is ignored: a failed load just leaves no child to match, and the lookup returns
    // null.
    EnsureChildren(node);
    COstrelTreeListItem* next = nullptr;
    for (size_t i = 0; i < node->ChildCount() && !next; ++i) {
      if (LeadsTo(node->Child(i)->Id(), path)) next = node->Child(i);
    }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

bool OstrelConsole::Select(COstrelTreeListItem* node) {
  if (!node) return false;
  // Records the handle, tells the node through a one-item selection, then gives the front end the
  // node's Id as the new address.
  selected_ = node->Handle();
  COstrelTLItemList selection;
  selection.push_back(node);
  node->ItemSelected(selection);
  frontend_.Navigated(node->Id());
  return true;
}

bool OstrelConsole::SelectInList(COstrelTLItemList& selection) {
  if (selection.empty()) return false;
  // No Navigated: the address and the tree stay on the node whose list this is.
  selection.front()->ItemSelected(selection);
  return true;
}

bool OstrelConsole::NavigateTo(const std::string& path) {
  // Page links write paths from the top of the tree as ".../<root>/...".
  constexpr std::string_view kTop = ".../";
  // Example: ".../r/a" is looked up as "r/a"; a path without the prefix is used as given.
  if (path.rfind(kTop, 0) == 0) return Select(FindPath(path.substr(kTop.size())));
  return Select(FindPath(path));
}

void OstrelConsole::RememberSelection() {
  if (COstrelTreeListItem* node = Selected()) {
    // The stored Id is what RestoreSelection later hands back to NavigateTo.
    OstrelWriteProfileString("Ostrel21", "LastPath", node->Id());
  }
}

bool OstrelConsole::RestoreSelection() {
  std::string path = OstrelGetProfileString("Ostrel21", "LastPath", "");
  // An empty stored path fails without any lookup.
  return !path.empty() && NavigateTo(path);
}

int OstrelConsole::RunCommand(COstrelTLItemList& selection, int command) {
  // The host handles importing the server list itself, so it needs no selection.
  if (command == kOstrelCommandImportServerList) return OstrelRunImportServerList(*this);
  if (selection.empty()) return 0;
  int enable = 1, check = 0;
  // The first selected node is asked through InitMenuInfo, with enable preset to 1. A command it
  // disables returns 0 without running.
  selection.front()->InitMenuInfo(command, enable, check, 0);
  if (!enable) return 0;
  return selection.front()->Command(selection, command, 0, nullptr);
}

bool OstrelConsole::Rename(COstrelTreeListItem* node, const std::string& name) {
  // Only an editable node with a non-empty name is renamed. On success its cell is marked and the
  // change is sent to the front end at once.
  if (!node || !node->CanEdit() || name.empty()) return false;
  if (!node->EndEdit(name)) return false;
  MarkCell(node);
  InvokeRefresh();
  return true;
}

bool OstrelConsole::DropOn(COstrelTreeListItem* target, COstrelTLItemList& items, int operation) {
  if (!target || items.empty()) return false;
  for (COstrelTreeListItem* item : items) {
    // A node dropped on itself or below itself would leave the tree.
    if (IsAncestorOrSelf(item, target) || !item->CanDrag()) return false;
  }
  // Every item must be draggable, and the target must accept the whole set, before Drop is called.
  if (!target->CanDrop(items, operation)) return false;
  return target->Drop(items, operation) != 0;
}

bool OstrelConsole::PutOnClipboard(COstrelTLItemList& items, int operation) {
  if (items.empty()) return false;
  // All items must share the first item's nonzero clipboard format; a mix, or format 0, leaves the
  // clipboard untouched.
  int format = items.front()->GetClipboardFormat();
  if (format == 0) return false;
  for (COstrelTreeListItem* item : items) {
    if (item->GetClipboardFormat() != format) return false;
  }
  OstrelSetClipboard(items, operation, format);
  return true;
}

namespace {
// Recursively sets enabled and checked on each item that has a command, as the node reports them
// through InitMenuInfo. Submenus are walked even under items without a command.
void Enable(COstrelTreeListItem* node, OstrelMenu& menu) {
  for (OstrelMenuItem& item : menu) {
    if (item.command) {
      int enable = 1, check = 0;
      node->InitMenuInfo(item.command, enable, check, 0);
      item.enabled = enable != 0;
      item.checked = check != 0;
    }
    Enable(node, item.items);
  }
}
}  // namespace

OstrelMenu OstrelConsole::Menu(COstrelTreeListItem* node, const std::string& which) {
  OstrelMenu menu;
  if (!node) return menu;
  // Any other value of which leaves the menu empty.
  if (which == "app") node->AppMenuInfo(menu);
  else if (which == "ctrl") node->CtrlMenuInfo(menu);
  else if (which == "tree") node->TreeMenuInfo(menu);
  else if (which == "list") node->ListMenuInfo(menu);
  else if (which == "drop") node->DropMenuInfo(menu);
  Enable(node, menu);
  // The host's own item, always enabled: added after the node had its say.
  if (which == "app") OstrelAddImportMenuItem(menu);
  return menu;
}

// Marks only record handles; nothing reaches the front end until InvokeRefresh.
void OstrelConsole::MarkCell(COstrelTreeListItem* node) { cells_.insert(node->Handle()); }
void OstrelConsole::MarkList(COstrelTreeListItem* node) { lists_.insert(node->Handle()); }
void OstrelConsole::MarkPage(COstrelTreeListItem* node) { pages_.insert(node->Handle()); }

void OstrelConsole::MarkRemoved(COstrelTreeListItem* node, bool moveSelection) {
  COstrelTreeListItem* parent = node->GetParent();
  if (!parent) return;  // the root stays
  // A node deleted from under the selection takes the selection to its parent; a
  // removed one only when the selection would be lost with it.
  if (IsAncestorOrSelf(node, Selected()) || (moveSelection && selected_ == node->Handle())) {
    selected_ = parent->Handle();
  }
  // The parent's list is marked as well, since it lost a child. The graveyard keeps the detached
  // node alive until Bury runs.
  removed_.insert(node->Handle());
  lists_.insert(parent->Handle());
  graveyard_.push_back(parent->DetachChild(node));
  // The node may be the one whose operation is running: it dies after that task.
  if (!buryPosted_) buryPosted_ = loop_.Post([this] { Bury(); });
}

void OstrelConsole::Bury() {
  // Clearing the flag lets the next removal post a fresh task. The flag also stays false when Post
  // fails, so each later removal tries again.
  buryPosted_ = false;
  graveyard_.clear();
}

void OstrelConsole::InvokeRefresh() {
  OstrelChanges changes;
  changes.cells = Drain(cells_);
  changes.lists = Drain(lists_);
  changes.pages = Drain(pages_);
  changes.removed = Drain(removed_);
  // The front end is not called when nothing was marked.
  if (!changes.empty()) frontend_.Refreshed(changes);
}

void OstrelConsole::InvalidateView(int flags) { frontend_.ViewInvalidated(flags); }

void OstrelConsole::SetOutputView(COstrelOutputView* view, int, const std::string& caption, int) {
  outputView_ = view;
  outputCaption_ = caption;
  // Setting a view shows it; a null view hides the output pane.
  outputShown_ = view != nullptr;
  frontend_.OutputViewChanged();
}

void OstrelConsole::ShowOutputView(bool shown) {
  // The pane cannot be shown while no view is set.
  outputShown_ = shown && outputView_;
  frontend_.OutputViewChanged();
}

void OstrelConsole::SetImage(int size, int index, const std::string& icon) {
  // Sizes up to 16 share the 16 slot and all larger sizes use 32, so Image(20, 3) reads the icon
  // stored by SetImage(32, 3).
  images_[{size <= 16 ? 16 : 32, index}] = icon;
}

std::string OstrelConsole::Image(int size, int index) const {
  auto it = images_.find({size <= 16 ? 16 : 32, index});
  return it == images_.end() ? "" : it->second;
}

void OstrelConsole::SetPluginFiles(const std::string& helpFile,
                                   const std::string& messageHelpFile) {
  helpFile_ = helpFile;
  messageHelpFile_ = messageHelpFile;
}

bool OstrelConsole::ShellOpen(const std::string& path) {
  std::string local = platform::LocalPath(path);
  // An empty path fails; otherwise the local path must exist before the front end opens it.
  if (path.empty() || !platform::PathExists(local)) return false;
  frontend_.OpenDocument(local);
  return true;
}

void OstrelConsole::Busy(bool busy) {
  int before = busy_;
  // A nesting counter: true adds one, and false subtracts one but never goes below 0. The front
  // end hears only when the count crosses between zero and nonzero. Example: true, true, false,
  // false reports busy once and idle once.
  busy_ += busy ? 1 : (busy_ > 0 ? -1 : 0);
  if ((before == 0) != (busy_ == 0)) frontend_.Busy(busy_ > 0);
}
