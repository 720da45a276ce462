/*
 * Holds the server node's life cycle. Initialize reads its port and comment from the server list
 * without connecting. Selection calls OpenConnection, which logs on through ConnectAndLogin,
 * creates the environment and subscribes the node for events. LoadChildren then builds the fixed
 * child folders. Disconnect and the destructor undo this through DropConnection, which
 * unsubscribes before the environment and the server go, and clear the connected mark in the
 * profile.
 */
#include "plugin/server/server_node.h"

#include "peers/console/host/class_registry.h"
#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/framework/folder_node.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/server/env_dispatcher.h"
#include "plugin/server/server_login.h"
#include "plugin/server/server_resources.h"
#include "plugin/serverlist/server_list.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerTI);

namespace {

// Level 4 trace, tagged with the plug-in id and this node.
void Trace(CServerTI* node, const char* text) {
  OstrelPluginTrace(Settings().id, node, __FILE__, __LINE__, 4, text);
}

// The fixed children, in their order: run-time class and caption.
struct FixedChild {
  const char* className;
  int captionId;
};
constexpr FixedChild kMyOrganization{"CSOrganizationTI", kIdsMyOrganization};
constexpr FixedChild kAllConfigurations{"CUserConfigurationEnumTI", kIdsAllConfigurations};
constexpr FixedChild kAllBackupSets{"CAllBackupSetEnumTI", kIdsAllBackupSets};
constexpr FixedChild kMonitoring{"CSMonitoringTI", kIdsMonitoring};
constexpr FixedChild kServerConfiguration{"CServerConfigurationEnumTI", kIdsServerConfiguration};
constexpr FixedChild kTools{"CSToolsTI", kIdsTools};

}  // namespace

CServerTI::CServerTI() = default;

CServerTI::~CServerTI() {
  DropConnection();
  if (!host_.empty()) OstrelWriteProfileString(kProfileConnected, StoredPasswordKey(host_), "");
}

int CServerTI::Initialize(COstrelTreeListItem* parent, const std::string& path) {
  CPluginNode::Initialize(parent, path);
  // host_ keeps the initial name, so Disconnect can restore name_ from it.
  host_ = name_;
  loadChildrenAtConnect_ = path.find('/') != std::string::npos;
  port_ = kDefaultServerPort;
  // The first entry with exactly this name wins; without one the default port and an empty comment
  // stay.
  for (const ServerEntry& entry : ReadServerList()) {
    if (entry.name == host_) {
      port_ = entry.port;
      comment_ = entry.comment;
      break;
    }
  }
  AddIconsToHost(*this);
  return 1;
}

void CServerTI::SetFirstLogin(const std::string& user, const std::string& password) {
  firstUser_ = user;
  firstPassword_ = password;
}

int CServerTI::ItemSelected(COstrelTLItemList&) {
  // The flag alternates, so only every second selection connects: true, then false, then true.
  // Disconnect sets it to false, so the next selection only flips it.
  if (!firstSelection_) {
    firstSelection_ = true;
    return 1;
  }
  firstSelection_ = false;
  // A failed connection stops here, so no children are asked for.
  if (!connected_ && !OpenConnection()) return 1;
  if (GetState() & kChildrenWanted) GetItems(0);
  return 1;
}

void CServerTI::DropConnection() {
  if (env_) {
    // Unsubscribing before the environment is deleted stops it calling back into this node.
    if (!subscriberKey_.empty()) {
      env_->UnSubscribeServer(subscriberKey_);
      Trace(this, "Deleting subscriberkey");
      subscriberKey_.clear();
    }
    env_->SetDeleted();
    env_.reset();
  }
  // root_ points into the server's object model, so it is dropped together with the server.
  root_ = nullptr;
  server_.reset();
}

int CServerTI::OpenConnection() {
  OstrelResourceStack resources(GetResourceHandle());
  DropConnection();
  // Events queued for an earlier connection are discarded.
  events_.Reset();
  connectionLost_ = false;
  ServerLoginResult login;
  {
    COstrelWaitCursor wait;
    login = ConnectAndLogin({host_, port_, firstUser_, firstPassword_});
  }
  // Handed-over credentials serve the first connection only.
  firstUser_.clear();
  firstPassword_.clear();
  // The node is redrawn with the locked icon; the failure was already shown by ConnectAndLogin.
  if (!login.server) {
    SetInvalid();
    InvokeRefresh();
    return 0;
  }
  server_ = std::move(login.server);
  loginResult_ = login.loginResult;
  root_ = server_->GetMyOrganization();
  UseHostQueueForServerEvents();
  env_ = std::make_unique<CServerEnv>(server_.get());
  // The key is kept so DropConnection can unsubscribe later.
  subscriberKey_ = env_->SubscribeServer(this);
  Trace(this, "Creating subscriberkey");
  connected_ = true;
  // Nodes restored from a path leave the children to the host; the others build them now.
  if (!loadChildrenAtConnect_) {
    LoadChildren();
    SetListInvalid();
  }
  MarkChanged();
  return 1;
}

void CServerTI::MarkChanged() {
  // The node's own row (its icon tells whether it is connected) is drawn by the parent.
  if (COstrelTreeListItem* parent = GetParent()) parent->SetListInvalid();
  SetInvalid();
  SetRedraw();
  InvokeRefresh();
}

void CServerTI::Disconnect() {
  DropConnection();
  connected_ = false;
  firstSelection_ = false;
  events_.Reset();
  OstrelWriteProfileString(kProfileConnected, StoredPasswordKey(host_), "");
  std::vector<COstrelTreeListItem*> children;
  for (size_t i = 0; i < ChildCount(); ++i) children.push_back(Child(i));
  for (COstrelTreeListItem* child : children) child->SetDeleted();
  // Without a running host nobody takes them out; they go here then.
  while (ChildCount() > 0) DetachChild(Child(0));
  // Resetting the flags lets the next connection rebuild the children.
  ClearState(kChildrenBuilt);
  SetState(kChildrenWanted);
  name_ = host_;
}

int CServerTI::LoadChildren() {
  // Not connected counts as success with nothing built.
  if (!connected_) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  COstrelWaitCursor wait;
  if (!server_ || !server_->isServerRunning() || !server_->GetMyOrganization()) {
    OstrelMessageBox(SFCObject::GetLastError(), PluginString(kIdsServerErrorCaption),
                     MB_OK | MB_ICONERROR);
    return 0;
  }
  // Existing children or a lost connection mean nothing is built, which avoids duplicates.
  if (ChildCount() > 0 || connectionLost_) return 1;

  std::vector<FixedChild> children = {kMyOrganization, kAllConfigurations, kAllBackupSets,
                                      kMonitoring};
  // A restricted logon (2) gets no Server Configuration. With tools support this gives 4 + 1 = 5
  // children.
  if (loginResult_ != 2) children.push_back(kServerConfiguration);
  if (CEnv::SupportTools() == 1) children.push_back(kTools);

  // While this is set, OnEventText refuses events, so they are offered again after the tree is
  // built.
  loadingTree_ = true;
  for (const FixedChild& fixed : children) {
    // A part not built yet shows as an empty folder of that name.
    std::unique_ptr<CPluginNode> child = CreatePluginNodeOrFolder(fixed.className);
    std::string caption = PluginString(fixed.captionId);
    child->SetName(caption);
    child->SetOwner(this);
    AddChild(std::move(child))->Initialize(this, caption);
  }
  loadingTree_ = false;
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}
