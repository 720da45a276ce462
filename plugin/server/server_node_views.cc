// How the server node shows itself (list row, icon, pages) and its commands.
#include <algorithm>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "plugin/deployment/prop_sheet.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/server/server_node.h"
#include "plugin/server/server_resources.h"
#include "plugin/serverlist/new_server_sheet.h"
#include "plugin/serverlist/server_list.h"

// Only the first "%s" is replaced; text without one comes back unchanged. For example, "Remove
// %s?" with host "alpha" gives "Remove alpha?".
std::string ServerText(int id, const std::string& host) {
  std::string text = PluginString(id);
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, host);
  return text;
}

int CServerTI::GetIcon() { return connected_ ? kIconConnected : kIconLocked; }

// Columns other than 1 to 3 get empty text. The cell is a member because its address is handed
// back to the host.
int CServerTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  std::string text;
  if (column == 1) text = name_;
  if (column == 2) text = std::to_string(port_);
  if (column == 3) text = comment_;
  int icon = GetIcon();
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

int CServerTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                           std::vector<int>& formats, std::vector<int>& ids) {
  return NameListColumns(names, widths, formats, ids);
}

void CServerTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "hrwclient.gif";
  comment = PluginString(kIdsServerPageComment);
}

int CServerTI::GetHtmlViewInfo(htmlViewInfo*& info, int kind) {
  const std::string& folder = Settings().installFolder;
  // The node page is rebuilt on every call from the current name and resources.
  if (kind == kNodePage) {
    std::string caption, image, comment;
    GetPageData(caption, image, comment);
    // The server's page always has the frame header.
    page_ = NodePage(folder, kReport, caption, image, comment);
  } else if (kind == kSplashPage) {
    page_.lines.clear();
    // When connected, the splash page is written with the server name; otherwise the fixed lock
    // page is used.
    page_.page = connected_ ? WriteSplashPage(folder, folder + "/html/splash/CalvaraServer.html", name_)
                            : folder + "/html/splash/CalvaraServer_Lock.html";
  } else {
    return CPluginNode::GetHtmlViewInfo(info, kind);
  }
  info = &page_;
  return 1;
}

std::string CServerTI::GetFolderText(const std::string& name) {
  struct Folder {
    std::string caption;
    int description;
  };
  // Two captions come from resources to match the children's names; the others are fixed English.
  // An unmatched name gives an empty string.
  const Folder kFolders[] = {{PluginString(kIdsAllBackupSets), kIdsFolderAllBackupSets},
                             {"Connectivity", kIdsFolderConnectivity},
                             {"Activities", kIdsFolderActivities},
                             {"Message Log", kIdsFolderMessageLog},
                             {PluginString(kIdsAllConfigurations), kIdsFolderAllConfigurations}};
  for (const Folder& folder : kFolders) {
    if (name == folder.caption) return PluginString(folder.description);
  }
  return "";
}

int CServerTI::AppMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuServerAction, menu) ? 1 : 0;
}

int CServerTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuServerNode, menu) ? 1 : 0;
}

int CServerTI::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

int CServerTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  check = 0;
  // Disconnect, the installer and every report command need a connection; edit, remove and explore
  // are always enabled.
  if (command == kCmdDisconnect || command == kCmdClientInstaller ||
      (command >= kCmdFirstReport && command < kCmdFirstReport + kReportKindCount)) {
    enable = connected_ ? 1 : 0;
    return 1;
  }
  if (command == kCmdEditServer || command == kCmdRemoveServer || command == kCmdExploreFromHere) {
    enable = 1;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CServerTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  // The offset from kCmdFirstReport is the ReportKind, so kCmdFirstReport + 2 runs kind 2. This is
  // the same range that InitMenuInfo enables.
  if (command >= kCmdFirstReport && command < kCmdFirstReport + kReportKindCount) {
    if (connected_) RunReport(static_cast<ReportKind>(command - kCmdFirstReport));
    return 1;
  }
  switch (command) {
    case kCmdDisconnect:
      // The list and the node's row are redrawn so the icon turns to locked.
      Disconnect();
      SetListInvalid();
      MarkChanged();
      return 1;
    case kCmdEditServer:
      EditEntry();
      return 1;
    case kCmdRemoveServer:
      RemoveEntry();
      return 1;
    case kCmdExploreFromHere:
      ExploreFrom(Id(), "");
      return 1;
    case kCmdClientInstaller:
      if (connected_) RunClientInstaller();
      return 1;
    default:
      return CPluginNode::Command(selection, command, extra, data);
  }
}

void CServerTI::RunClientInstaller() {
  OstrelResourceStack resources(GetResourceHandle());
  CPropSheet wizard(kPropSheetClientInstaller, server_.get(), PluginString(IDS_ACI_WIZARD_CAPTION));
  wizard.DoModal();
}

void CServerTI::EditEntry() {
  OstrelResourceStack resources(GetResourceHandle());
  CPSNewServer sheet(CPSNewServer::kEdit);
  DlgNewServer& page = sheet.ServerPage();
  page.name = host_;
  page.port = std::to_string(port_);
  page.comment = comment_;
  // Nothing changes unless the sheet ends with OK and the page saved the entry.
  if (sheet.DoModal() != IDOK || !page.saved) return;
  COstrelTreeListItem* parent = GetParent();
  if (!parent) return;
  size_t place = 0;
  while (place < parent->ChildCount() && parent->Child(place) != this) ++place;
  std::unique_ptr<COstrelTreeListItem> replacement = OstrelCreateObject("CServerTI");
  if (!replacement) return;
  // This node leaves the tree now (it is destroyed after this command, closing its
  // connection); the new one reads the saved port and comment from the list.
  const std::string host = host_;
  SetDeleted();
  // std::min keeps the index inside the parent's current child count.
  COstrelTreeListItem* node = parent->InsertChild(std::min(place, parent->ChildCount()),
                                                  std::move(replacement));
  // The replacement reads its port and comment from the list by this host.
  node->Initialize(parent, host);
  parent->SetListInvalid();
  InvokeRefresh();
}

void CServerTI::RemoveEntry() {
  // Any answer but Yes leaves the list and the node untouched.
  if (OstrelMessageBox(ServerText(kIdsRemoveServer, host_), PluginString(kIdsRemoveServerCaption),
                       MB_YESNO | MB_ICONWARNING) != IDYES) {
    return;
  }
  // The entry is removed by host and port together.
  RemoveServerEntry(host_, port_);
  COstrelTreeListItem* parent = GetParent();
  if (parent) {
    parent->SetListInvalid();
    parent->SetInvalid();
  }
  // The node goes after this command; its destructor closes the connection.
  SetDeleted();
  InvokeRefresh();
}
