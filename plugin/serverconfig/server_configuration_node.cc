// "Server Configuration" and the order of its children.
#include "peers/console/host/class_registry.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverconfig/server_config_nodes.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerConfigurationEnumTI);

namespace {

struct FixedChild {
  int caption;
  const char* className;
};
// This order is the order in which the children appear; each child is made from its class name.
constexpr FixedChild kChildren[] = {
    {IDS_SC_GENERAL, "CServerConfigurationGeneralTI"},
    {IDS_SC_CONNECTIONS, "CServerConnectionPreferencesTI"},
    {IDS_SC_BACKUP_DRIVE, "CSBackupDrvTI"},
    {IDS_SC_BACKUP_OPTIONS, "CServerBackupOptionsTI"},
    {IDS_SC_RESTORE_OPTIONS, "CServerRestoreOptionsTI"},
    {IDS_SC_DATA_PROTECTION, "CSDataProtectionTI"},
};

}  // namespace

int CServerConfigurationEnumTI::GetIcon() { return IconIndex("cp_ctrpanel.ico"); }

int CServerConfigurationEnumTI::LoadChildren() {
  for (const FixedChild& child : kChildren) {
    std::unique_ptr<COstrelTreeListItem> node = OstrelCreateObject(child.className);
    auto* pluginNode = dynamic_cast<CPluginNode*>(node.get());
    // A class that cannot be made, or is not a CPluginNode, stops loading with 0; children already
    // added stay.
    if (pluginNode == nullptr) return 0;
    // The owner is set before Initialize, so the child can reach the server through it.
    pluginNode->SetOwner(GetOwner());
    AddChild(std::move(node))->Initialize(this, PluginString(child.caption));
  }
  return 1;
}

int CServerConfigurationEnumTI::Refresh() {
  IServerContext* owner = GetOwner();
  SFCServer* server = owner != nullptr ? owner->GetServer() : nullptr;
  if (server == nullptr) return 0;
  // A failed refresh is reported, but the children are still rebuilt.
  if (!server->RefreshServerConfigurations()) {
    OstrelMessageBox(SFCObject::GetLastError(), name_, MB_OK | MB_ICONERROR);
  }
  while (ChildCount() > 0) DetachChild(Child(ChildCount() - 1));
  // As in RebuildChildren, the state is reset so that GetItems(0) loads the children again.
  ClearState(kChildrenBuilt);
  SetState(kChildrenWanted);
  return GetItems(0);
}

void CServerConfigurationEnumTI::GetPageData(std::string& caption, std::string& image,
                                             std::string& comment) {
  caption = name_;
  image = "node_server_configuration.gif";
  comment.clear();
}
