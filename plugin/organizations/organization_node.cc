/*
 * Mirrors a server's organization tree in the console. Each CSOrganizationTI shows one
 * organization of the object model and builds CSUserTI and CSOrganizationTI children from it,
 * which SyncChildren keeps in step. The top node subscribes to the server environment. Its events
 * become later UI tasks that reread the whole tree from the top and resync every built
 * organization node below it. Drag, drop and paste all pass through Take, which moves nodes within
 * one server, copies users from another server, or assigns a dropped configuration.
 */
#include "plugin/organizations/organization_node.h"

#include <strings.h>

#include <algorithm>
#include <set>
#include <vector>

#include "peers/console/dialogs/users/dlg_organisation_modify.h"
#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"
#include "peers/console/dialogs/users/dlg_user_modify.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/console.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/server_context.h"
#include "plugin/organizations/admin_login.h"
#include "plugin/organizations/move_rules.h"
#include "plugin/organizations/org_commands.h"
#include "plugin/organizations/org_texts.h"
#include "plugin/organizations/user_columns.h"
#include "plugin/organizations/user_node.h"
#include "plugin/serverlist/server_list.h"

OSTREL_IMPLEMENT_DYNCREATE(CSOrganizationTI);

using namespace qorvplugin;

namespace {

// Server events of the organization tree.
enum : int {
  kEventOrganizationChanged = 0,
  kEventUserModified = 1,
  kEventUserNameChange = 9,
  kEventUserDeleted = 22,
  kEventUserCreated = 23,
  kEventOrganizationDeleted = 24,
  kEventOrganizationCreated = 25,
};

// Events 0, 9 and 22 to 25 reshape the tree. Event 1 (a user modified) is excluded because
// OnEventText sends it to the single matching user node.
bool IsTreeEvent(int event) {
  return event == kEventOrganizationChanged || event == kEventUserNameChange ||
         (event >= kEventUserDeleted && event <= kEventOrganizationCreated);
}

// The object-model node a child node shows.
SFCOrgNode* ShownNode(COstrelTreeListItem* node) {
  // Children that are neither organizations nor users give nullptr, and SyncChildren leaves them
  // in place.
  if (auto* organization = dynamic_cast<CSOrganizationTI*>(node)) {
    return organization->GetOrganization();
  }
  if (auto* user = dynamic_cast<CSUserTI*>(node)) return user->GetUser();
  return nullptr;
}

}  // namespace

// Placeholder caption until SyncChildren or the host sets the real name.
CSOrganizationTI::CSOrganizationTI() { name_ = "<organization unknown>"; }

CSOrganizationTI::~CSOrganizationTI() {
  // The environment may have been replaced (a new connection): only ours is told.
  if (subscribedEnv_ != nullptr && owner_ != nullptr && owner_->GetServerEnv() == subscribedEnv_) {
    subscribedEnv_->UnSubscribe(subscriptionKey_);
  }
}

// An attached child returns its own pointer. Otherwise the root is fetched from the server context
// on every call and top_ is set, so IsTop stays true once organization_ is filled. While
// disconnected this returns nullptr and organization_ keeps its old value.
SFCOrganization* CSOrganizationTI::GetOrganization() {
  if (organization_ != nullptr && !top_) return organization_;
  if (owner_ == nullptr || owner_->GetServer() == nullptr) return nullptr;
  organization_ = owner_->GetRootOrganization();
  top_ = true;
  return organization_;
}

// Connected means not stale. Otherwise the method walks up to the nearest plugin ancestor whose
// owner is still connected, invalidates it and its list, and asks for a redraw. It returns true
// even when no such ancestor exists.
bool CSOrganizationTI::IsStale() {
  if (owner_ != nullptr && owner_->GetServer() != nullptr) return false;
  for (COstrelTreeListItem* up = GetParent(); up != nullptr; up = up->GetParent()) {
    auto* node = dynamic_cast<CPluginNode*>(up);
    if (node != nullptr && node->GetOwner() != nullptr && node->GetOwner()->GetServer() != nullptr) {
      up->SetInvalid();
      up->SetListInvalid();
      InvokeRefresh();
      break;
    }
  }
  return true;
}

// The walk stops at the first ancestor that is not an organization or at the top, so loading above
// the top node is never counted.
bool CSOrganizationTI::TreeBusy() {
  if (owner_ == nullptr || owner_->GetServer() == nullptr) return true;
  for (COstrelTreeListItem* node = this; node != nullptr; node = node->GetParent()) {
    auto* organization = dynamic_cast<CSOrganizationTI*>(node);
    if (organization == nullptr) break;
    if (organization->IsLoading()) return true;
    if (organization->IsTop()) break;
  }
  return false;
}

// Subscribes only the top node, and only once per environment. The key is kept so the destructor
// can unsubscribe the same environment.
void CSOrganizationTI::Subscribe() {
  if (!IsTop() || subscribedEnv_ != nullptr || owner_ == nullptr) return;
  CServerEnv* env = owner_->GetServerEnv();
  if (env == nullptr) return;
  subscriptionKey_ = env->Subscribe(this);
  subscribedEnv_ = env;
}

// When the children are already built, only the list is marked for redraw. Only the top node
// rereads the server; child organizations build from the object model the top already read.
// loading_ makes TreeBusy hold back deferred event refreshes during the read.
int CSOrganizationTI::LoadChildren() {
  SFCOrganization* organization = GetOrganization();
  if (organization == nullptr) return 0;
  if (IsTop()) {
    Subscribe();
  }
  if (GetState() & kChildrenBuilt) {
    SetListInvalid();
    return 1;
  }
  loading_ = true;
  if (IsTop() && !organization->Refresh()) {
    loading_ = false;
    ShowError(SFCObject::GetLastError());
    return 0;
  }
  SyncChildren();
  loading_ = false;
  return 1;
}

// First pass: removes rows whose node has vanished or already shows, and renames rows whose node
// name changed. Second pass: builds rows for nodes not yet shown.
void CSOrganizationTI::SyncChildren() {
  SFCOrganization* organization = GetOrganization();
  if (organization == nullptr) return;
  std::vector<SFCOrgNode*> nodes;
  organization->GetNodes(nodes);
  std::set<SFCOrgNode*> present(nodes.begin(), nodes.end());
  std::set<SFCOrgNode*> shown;
  std::vector<CPluginNode*> renamed;
  bool changed = false;
  for (size_t i = 0; i < ChildCount(); ++i) {
    COstrelTreeListItem* child = Child(i);
    SFCOrgNode* node = ShownNode(child);
    if (node == nullptr) continue;
    if (present.count(node) == 0 || shown.count(node) != 0) {
      child->SetDeleted();  // leaves the tree now
      // SetDeleted takes the child out at once, so the next child moves to index i. At i = 0 the
      // unsigned decrement wraps, and the loop's ++i brings it back to 0.
      --i;
      changed = true;
      continue;
    }
    shown.insert(node);
    auto* pluginChild = static_cast<CPluginNode*>(child);
    if (pluginChild->GetName() != node->GetName()) {
      pluginChild->SetName(node->GetName());
      child->SetInvalid();
      renamed.push_back(pluginChild);
      changed = true;
    }
    auto* childOrganization = dynamic_cast<CSOrganizationTI*>(child);
    // Only built child organizations are synced; unbuilt ones build from the model when first
    // expanded.
    if (childOrganization != nullptr && (child->GetState() & kChildrenBuilt)) {
      childOrganization->SyncChildren();
    }
  }
  std::vector<std::unique_ptr<CPluginNode>> added;
  size_t usersAdded = 0;
  for (SFCOrgNode* node : nodes) {
    // Nodes the object model flags as deleted never get a row.
    if (shown.count(node) != 0 || node->GetDeleted()) continue;
    std::unique_ptr<CPluginNode> child;
    if (node->GetType() == SFCOrgNode::kUser) {
      ++usersAdded;
      auto user = std::make_unique<CSUserTI>();
      user->Attach(static_cast<SFCUser*>(node));
      child = std::move(user);
    } else {
      auto sub = std::make_unique<CSOrganizationTI>();
      sub->Attach(static_cast<SFCOrganization*>(node));
      child = std::move(sub);
    }
    child->SetName(node->GetName());
    // Each new child shares this node's server context, so its own commands reach the same server.
    child->SetOwner(owner_);
    added.push_back(std::move(child));
  }
  // The renamed go to their places first: the new ones are merged into a list in order.
  for (CPluginNode* child : renamed) PlaceSorted(child);
  // Two nodes of one name (compared without case) show once.
  if (InsertSorted(std::move(added)) != 0) changed = true;
  // The new rows' columns come from one call for all users of the organization. A few
  // new users (added while the list is shown) read their own when first drawn: two
  // small calls each cost less than the whole organization's answer. Should the call
  // fail (a server without it), each row reads its user too.
  constexpr size_t kFewUsers = 8;
  // For example, 9 new users cause one LoadUserValues call, while 8 or fewer leave each row to
  // read its own values. The call's result is not checked here.
  if (usersAdded > kFewUsers) organization->LoadUserValues();
  if (changed) SetListInvalid();
}

// Climbs to the top organization node, or to the highest organization ancestor when a
// non-organization breaks the chain. loading_ is set on that node during the reread so TreeBusy
// reports busy. Only a built top is resynced, and it recurses into built children.
void CSOrganizationTI::RefreshTree() {
  auto* top = this;
  for (COstrelTreeListItem* up = this; up != nullptr; up = up->GetParent()) {
    auto* organization = dynamic_cast<CSOrganizationTI*>(up);
    if (organization == nullptr) break;
    top = organization;
    if (organization->IsTop()) break;
  }
  SFCOrganization* root = top->GetOrganization();
  if (root == nullptr) return;
  top->loading_ = true;
  int ok = root->Refresh();
  top->loading_ = false;
  if (!ok) {
    ShowError(SFCObject::GetLastError());
    return;
  }
  if (top->GetState() & kChildrenBuilt) top->SyncChildren();
}

int CSOrganizationTI::Refresh() {
  // A stale node does not refresh and returns 0.
  if (IsStale()) return 0;
  RefreshTree();
  return 1;
}

// Searches depth-first in child order and compares names without case. Only built children are
// searched, and the first match wins.
CSUserTI* CSOrganizationTI::FindUserNode(const std::string& name) {
  for (size_t i = 0; i < ChildCount(); ++i) {
    COstrelTreeListItem* child = Child(i);
    if (auto* user = dynamic_cast<CSUserTI*>(child)) {
      if (strcasecmp(user->GetName().c_str(), name.c_str()) == 0) return user;
    } else if (auto* organization = dynamic_cast<CSOrganizationTI*>(child)) {
      if (CSUserTI* found = organization->FindUserNode(name)) return found;
    }
  }
  return nullptr;
}

// The task holds the node's handle rather than a pointer, so work for a node destroyed in the
// meantime finds no node and is skipped. Without a poster, the work is dropped.
void CSOrganizationTI::Later(std::function<void(CSOrganizationTI&)> work) {
  // The notifier waits for the answer of an event: the work that calls the server
  // runs as a task of its own, once the node still exists.
  OstrelUiPoster* poster = OstrelGetUiPoster();
  if (poster == nullptr) return;
  unsigned long handle = Handle();
  poster->Post([handle, work = std::move(work)] {
    if (auto* node = dynamic_cast<CSOrganizationTI*>(OstrelConsole::FindHandle(handle))) work(*node);
  });
}

void CSOrganizationTI::OnEvent(int event) {
  // EndEdit sets this flag, and exactly the next event is swallowed whatever its kind.
  if (suppressNextEvent_) {
    suppressNextEvent_ = false;
    return;
  }
  if (!IsTreeEvent(event) || treeRefreshPending_) return;
  // Several events that arrive before the task runs produce one refresh. The flag is cleared first
  // inside the task, so events during the refresh can queue another. A busy tree skips the refresh
  // and does not retry here.
  treeRefreshPending_ = true;
  Later([](CSOrganizationTI& node) {
    node.treeRefreshPending_ = false;
    if (node.TreeBusy()) return;
    node.RefreshTree();
    node.SetInvalid();
    InvokeRefresh();
  });
}

int CSOrganizationTI::OnEventText(int event, const std::string& text) {
  // A modified user is found by name in the built nodes and refreshes itself. An unknown name
  // falls back to a full tree refresh through event 0.
  if (event == kEventUserModified) {
    Later([text](CSOrganizationTI& node) {
      if (CSUserTI* user = node.FindUserNode(text)) {
        user->OnEvent(kEventUserModified);
      } else {
        node.OnEvent(kEventOrganizationChanged);  // a user this console has not seen yet
      }
    });
    return 1;
  }
  // Events 22 to 25 record their text for the page before the tree refresh. Other events go to
  // OnEvent, which filters them.
  if (event >= kEventUserDeleted && event <= kEventOrganizationCreated) OnEventInfo(event, text);
  OnEvent(event);
  return 1;
}

void CSOrganizationTI::OnEventInfo(int event, const std::string& text) {
  // Slot 0 holds the last user name and slot 1 the last organization name; lastEvent_ tells the
  // page which slot to show.
  if (event == kEventUserDeleted || event == kEventUserCreated) eventTexts_[0] = text;
  else if (event == kEventOrganizationDeleted || event == kEventOrganizationCreated) eventTexts_[1] = text;
  else return;
  lastEvent_ = event;
  SetRedraw();
}

int CSOrganizationTI::GetIcon() {
  SFCOrganization* organization = GetOrganization();
  // Status bit 1 selects the locked icon. A disconnected node shows the plain folder.
  bool locked = organization != nullptr && (organization->GetStatus() & 1) == 1;
  return IconIndex(locked ? "Lockup.ico" : "genericfolder.ico");
}

int CSOrganizationTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  // The cell is a member so the pointer handed back stays valid after return. Only column 1
  // carries text, and every column gets the icon.
  cell_ = treeListViewInfo{icon, icon, column == 1 ? name_ : "", 0};
  info = &cell_;
  return 1;
}

int CSOrganizationTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                  std::vector<int>& formats, std::vector<int>& ids) {
  OstrelResourceStack resources(GetResourceHandle());
  for (const ListColumn& column : UserListColumns()) {
    names.push_back(OrgText(column.captionText));
    // The table's widths are in units of a narrow character; the host takes pixels,
    // and a column keeps room for its caption.
    constexpr int kPixelsPerUnit = 3, kNarrowest = 88;
    // For example, a width of 20 units gives 60 pixels, which is raised to 88; 40 units gives 120.
    widths.push_back(std::max(column.width * kPixelsPerUnit, kNarrowest));
    formats.push_back(0);
    ids.push_back(column.id);
  }
  return static_cast<int>(names.size());
}

// The top node cannot be renamed.
int CSOrganizationTI::CanEdit() { return IsTop() ? 0 : 1; }

void CSOrganizationTI::ShowError(const std::string& text) {
  OstrelMessageBox(text, name_, MB_OK | MB_ICONERROR);
}

// An unchanged name returns 0 without calling the server. After a successful rename, OnEvent
// swallows the next event so it does not start a tree refresh. The parent moves this node to its
// sorted place itself.
int CSOrganizationTI::EndEdit(const std::string& newName) {
  if (IsStale() || IsTop()) return 0;
  SFCOrganization* organization = GetOrganization();
  if (organization == nullptr || newName == organization->GetName()) return 0;
  if (!organization->SetName(newName, 0)) {
    ShowError(SFCObject::GetLastError());  // under the old name
    return 0;
  }
  name_ = organization->GetName();
  suppressNextEvent_ = true;
  if (auto* parent = dynamic_cast<CSOrganizationTI*>(GetParent())) parent->PlaceSorted(this);
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSOrganizationTI::CanDrag() {
  if (IsTop() || IsStale()) return 0;
  return 1;
}

int CSOrganizationTI::GetClipboardFormat() { return IsTop() ? 0 : kClipOrganization; }

// Refuses the node itself and any move while no organization is shown. Otherwise the names of this
// organization's children and of its organization ancestors up to the top go to IsMoveRefused
// together with the moved name.
bool CSOrganizationTI::Refused(CPluginNode* item) {
  SFCOrganization* organization = GetOrganization();
  if (organization == nullptr || item == this) return true;
  std::vector<std::string> children, ancestors;
  std::vector<SFCOrgNode*> nodes;
  organization->GetNodes(nodes);
  for (SFCOrgNode* node : nodes) children.push_back(node->GetName());
  if (!IsTop()) {
    for (COstrelTreeListItem* up = GetParent(); up != nullptr; up = up->GetParent()) {
      auto* ancestor = dynamic_cast<CSOrganizationTI*>(up);
      if (ancestor == nullptr) break;
      ancestors.push_back(ancestor->GetName());
      if (ancestor->IsTop()) break;
    }
  }
  return IsMoveRefused(item->GetName(), name_, children, ancestors);
}

// All or nothing: one unacceptable item refuses the whole drop. Configuration nodes pass without
// further checks. Organizations must share this node's server context, and users may come from
// another one.
int CSOrganizationTI::CanDrop(COstrelTLItemList& items, int) {
  if (items.empty() || TreeBusy()) return 0;
  for (COstrelTreeListItem* item : items) {
    auto* node = dynamic_cast<CPluginNode*>(item);
    if (node == nullptr) return 0;
    if (OstrelClassName(*item) == kUserConfigurationClass) continue;
    bool organization = dynamic_cast<CSOrganizationTI*>(item) != nullptr;
    bool user = dynamic_cast<CSUserTI*>(item) != nullptr;
    if (!organization && !user) return 0;
    bool sameServer = node->GetOwner() == owner_;
    if (organization && !sameServer) return 0;  // only users are copied between servers
    if (Refused(node)) return 0;
  }
  return 1;
}

int CSOrganizationTI::Drop(COstrelTLItemList& items, int) {
  if (IsStale()) return 0;
  return Take(items);
}

int CSOrganizationTI::Take(COstrelTLItemList& items) {
  int done = 0;
  for (COstrelTreeListItem* item : items) {
    auto* node = dynamic_cast<CPluginNode*>(item);
    if (node == nullptr) continue;
    if (OstrelClassName(*item) == kUserConfigurationClass) {
      done |= AssignDropped(node);
      continue;
    }
    if (Refused(node)) {
      ShowError(OstrelFormatString("%s cannot be moved here.", node->GetName().c_str()));
      continue;
    }
    // Matching host names also count as the same server, so nodes from another context of the same
    // host are moved rather than copied. Organizations from a different host are skipped without a
    // message.
    bool sameServer = node->GetOwner() == owner_ ||
                      (node->GetOwner() != nullptr && owner_ != nullptr &&
                       node->GetOwner()->GetHostName() == owner_->GetHostName());
    if (sameServer) {
      done |= MoveHere(node);
    } else if (dynamic_cast<CSUserTI*>(item) != nullptr) {
      done |= CopyUserFromServer(node);
    }
  }
  return done;
}

int CSOrganizationTI::AssignDropped(CPluginNode* configuration) {
  IServerContext* from = configuration->GetOwner();
  // Only a configuration from a server whose host name matches this node's can be assigned.
  if (from == nullptr || owner_ == nullptr || from->GetHostName() != owner_->GetHostName()) {
    ShowError("The configuration " + configuration->GetName() +
              " belongs to another server: only a configuration of this server can be assigned.");
    return 0;
  }
  COstrelWaitCursor wait;
  if (!AssignConfiguration(GetOrganization(), configuration->GetName())) {
    ShowError(SFCObject::GetLastError());
    return 0;
  }
  SetListUpdated();
  // The assignment can change every user directly below, so each user node rereads its data and
  // every child is invalidated.
  for (size_t i = 0; i < ChildCount(); ++i) {
    if (auto* user = dynamic_cast<CSUserTI*>(Child(i))) user->Reread();
    Child(i)->SetInvalid();
  }
  InvokeRefresh();
  return 1;
}

int CSOrganizationTI::MoveHere(CPluginNode* item) {
  SFCOrganization* root = owner_ != nullptr ? owner_->GetRootOrganization() : nullptr;
  // The node is looked up by name in this console's own object model, because the dragged item may
  // belong to another context for the same host.
  SFCOrgNode* moved = root != nullptr ? root->FindNode(item->GetName()) : nullptr;
  if (moved == nullptr) {
    // Falls back to a not-found message when the object model left no error text.
    ShowError(SFCObject::GetLastError().empty() ? item->GetName() + " is no longer on the server"
                                                : SFCObject::GetLastError());
    return 0;
  }
  COstrelWaitCursor wait;
  if (!moved->Move(GetOrganization())) {
    ShowError(SFCObject::GetLastError());
    return 0;
  }
  RereadAfterMove(item);
  return 1;
}

void CSOrganizationTI::RereadAfterMove(CPluginNode* item) {
  // Both the old parent and this node resync when built, so the moved node leaves one list and
  // joins the other.
  auto* source = dynamic_cast<CSOrganizationTI*>(item->GetParent());
  if (source != nullptr && source->GetState() & kChildrenBuilt) source->SyncChildren();
  if (GetState() & kChildrenBuilt) SyncChildren();
  SetInvalid();
  InvokeRefresh();
}

int CSOrganizationTI::CopyUserFromServer(CPluginNode* item) {
  IServerContext* from = item->GetOwner();
  auto* user = dynamic_cast<CSUserTI*>(item);
  if (from == nullptr || user == nullptr || from->GetServer() == nullptr) return 0;
  // The source server is reached with the login this console keeps for it, or asks.
  std::string admin, password;
  {
    OstrelResourceStack resources(GetResourceHandle());
    // The login is taken under this node's resources. Having no login, for example a cancelled
    // prompt, ends the copy with 0.
    if (!AdminLoginFor(from->GetHostName(), admin, password)) return 0;
  }
  std::string title = "Copy " + item->GetName() + " from " + from->GetHostName();
  CDlgProgress::Callback(-2, title.data(), 0);
  COstrelWaitCursor wait;
  if (!GetOrganization()->ImportUserFromServer(from->GetHostName(), static_cast<int>(from->GetPort()),
                                               item->GetName(), admin, password,
                                               CDlgProgress::Callback)) {
    ShowError(SFCObject::GetLastError());
    return 0;
  }
  // The copied user can appear anywhere, so the whole tree is reread from the top.
  RefreshTree();
  SetInvalid();
  InvokeRefresh();
  return 1;
}
