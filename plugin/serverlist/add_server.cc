// The add-server command: the new-server sheet, then the login for the new server,
// then its node.
#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverlist/new_server_sheet.h"
#include "plugin/serverlist/server_enum.h"
#include "plugin/serverlist/server_list.h"

void CServerTIEnum::AddServer() {
  OstrelResourceStack resources(GetResourceHandle());
  CPSNewServer sheet(CPSNewServer::kNew);
  if (sheet.DoModal() != IDOK) return;
  const DlgNewServer& page = sheet.ServerPage();
  if (page.name.empty() || page.port.empty()) return;

  // The children first: built later, they would hold the new server a second time.
  if ((GetState() & kChildrenWanted) && !GetItems(kChildrenWanted)) return;
  // A server that is listed already keeps its one node: show it.
  if (CPluginNode* listed = FindServer(page.name)) {
    NavigateTo(listed->Id());
    return;
  }
  std::unique_ptr<COstrelTreeListItem> created = OstrelCreateObject("CServerTI");
  auto* context = dynamic_cast<IServerContext*>(created.get());
  if (!context) return;

  CDlgLogin login(page.name, OstrelGetProfileString("CALVARA_LOGINS", page.name, ""), "");
  if (login.DoModal() != IDOK) return;
  OstrelWriteProfileString("CALVARA_LOGINS", page.name, login.GetUser());
  if (login.GetRemember()) {
    OstrelWriteProfileString("CALVARA_STG", StoredPasswordKey(page.name),
                             SFCServer::Encrypt(login.GetPassword()));
  } else {
    context->SetFirstLogin(login.GetUser(), login.GetPassword());
  }

  ReadServerList(names_, ports_, comments_);
  COstrelTreeListItem* node = AddChild(std::move(created));
  node->Initialize(this, page.name);
  SetListInvalid();
  NavigateTo(node->Id());
  InvokeRefresh();
}
