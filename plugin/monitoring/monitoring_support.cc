/*
 * Helpers shared by the monitoring nodes: tracing, showing the object model's last error, removing
 * children, and building a folder row whose second column comes from the owning server node.
 * CMonitoringListTI fills its list cell through FolderCell. Its Initialize subscribes once to the
 * server's environment and keeps the returned key, and its destructor unsubscribes with that key.
 */
#include "plugin/monitoring/monitoring_support.h"

#include "peers/console/envs/env.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_object.h"
#include "plugin/framework/plugin_node.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/server_context.h"
#include "plugin/monitoring/monitoring_nodes.h"

namespace qorvplugin::monitoring {

void Trace(COstrelTreeListItem* node, const char* text) {
  OstrelPluginTrace(Settings().id, node, __FILE__, __LINE__, 4, text);
}

void ShowLastError(const std::string& caption) {
  OstrelMessageBox(SFCObject::GetLastError(), caption, MB_OK | MB_ICONERROR);
}

// Detaches from the end each time, so the indices of the remaining children never shift during the
// loop.
void DropChildren(CPluginNode& node) {
  while (node.ChildCount() > 0) node.DetachChild(node.Child(node.ChildCount() - 1));
}

std::string FolderText(const CPluginNode& node, const std::string& name) {
  IServerContext* owner = node.GetOwner();
  // If the node has no owner or the owner has no server node, the text is empty instead of
  // failing.
  CPluginNode* server = owner != nullptr ? owner->GetServerNode() : nullptr;
  return server != nullptr ? server->GetFolderText(name) : "";
}

treeListViewInfo FolderCell(CPluginNode& node, int column) {
  int icon = node.GetIcon();
  // Both image fields take the node's icon. Column 1 is the name, column 2 is the server's folder
  // text for that name, and any other column is empty.
  return {icon, icon,
          column == 1   ? node.GetName()
          : column == 2 ? FolderText(node, node.GetName())
                        : "",
          0};
}

void MarkListChanged(CPluginNode& node) {
  node.SetListInvalid();
  node.SetInvalid();
  COstrelTreeListItem::InvokeRefresh();
}

}  // namespace qorvplugin::monitoring

CMonitoringListTI::~CMonitoringListTI() {
  // Unsubscribes only when Initialize found an environment and got a key back.
  if (env_ != nullptr && !key_.empty()) env_->UnSubscribe(key_);
}

int CMonitoringListTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  // The cell is kept in a member because `info` points at it after this call returns.
  cell_ = qorvplugin::monitoring::FolderCell(*this, column);
  info = &cell_;
  return 1;
}

int CMonitoringListTI::Initialize(COstrelTreeListItem* parent, const std::string& name) {
  CPluginNode::Initialize(parent, name);
  // The flag is set even when no environment is found, so a later Initialize never subscribes a
  // second time.
  if (!subscribed_) {
    subscribed_ = true;
    env_ = owner_ != nullptr ? owner_->GetServerEnv() : nullptr;
    if (env_ != nullptr) key_ = env_->Subscribe(this);
    qorvplugin::monitoring::Trace(this, SubscriptionTrace());
  }
  return 1;
}
