/*
 * Runs the server-list root node: its columns and menus, the add and discover commands, and one
 * child node for each entry of the user's server list. InitServerList reads the list once into the
 * parallel vectors names_, ports_ and comments_. LoadChildren builds one node per name on the
 * first expansion and afterwards only rereads the list and invalidates the nodes. Refresh inserts
 * nodes for names that have none yet, matched without regard to case. The fleet monitor and search
 * are created lazily, by GetPageData and Search.
 */
#include "plugin/serverlist/server_enum.h"

#include <strings.h>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/serverlist/server_list.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerTIEnum);

CServerTIEnum::~CServerTIEnum() {
  // The discovery program ends on its own; its result then finds no node to add to.
  if (discovery_.joinable()) discovery_.join();
}

int CServerTIEnum::Initialize(COstrelTreeListItem* parent, const std::string& name) {
  CPluginNode::Initialize(parent, name);
  AddIconsToHost(*this);
  return 1;
}

int CServerTIEnum::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                               std::vector<int>& formats, std::vector<int>& ids) {
  names = {PluginString(kIdsColumnServer), PluginString(kIdsColumnPort), PluginString(kIdsColumnComment)};
  widths = {200, 200, 200};
  formats = {0, 0, 0};
  ids = {1, 2, 3};
  return 3;
}

int CServerTIEnum::GetFrameMargins(OstrelRect& rect, int& flag) {
  // In page-only view the frame has no margins.
  if (viewMode_ == kPageOnly) {
    rect = OstrelRect{};
    return 1;
  }
  return CPluginNode::GetFrameMargins(rect, flag);
}

int CServerTIEnum::AppMenuInfo(OstrelMenu& menu) {
  if (!CPluginNode::AppMenuInfo(menu)) return 0;
  OstrelMenu own;
  OstrelResourceStack resources(GetResourceHandle());
  // An empty host menu, or an own menu that fails to load, leaves the menu as the base set it;
  // otherwise the own items and a separator go before the first menu's items.
  if (menu.empty() || !OstrelLoadMenu(kMenuServerList, own)) return 1;
  std::vector<OstrelMenuItem>& items = menu.front().items;
  own.push_back(OstrelMenuItem{});  // separator
  items.insert(items.begin(), own.begin(), own.end());
  return 1;
}

int CServerTIEnum::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdAddServer || command == kCmdAddServerTask) {
    enable = 1;
    check = 0;
    return 1;
  }
  if (command == kCmdDiscoverServers) {
    // Disabled while a discovery runs.
    enable = *discovering_ ? 0 : 1;  // one discovery at a time
    check = 0;
    return 1;
  }
  // Commands that are not the node's own go to the fleet monitor once it exists, then to the base.
  if (fleet_ && fleet_->InitMenuInfo(command, enable)) {
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CServerTIEnum::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  switch (command) {
    case kCmdAddServer:
    case kCmdAddServerTask:
      AddServer();
      return 1;
    case kCmdDiscoverServers:
      Discover();
      return 1;
    default:
      if (fleet_ && fleet_->Command(command)) return 1;
      return CPluginNode::Command(selection, command, extra, data);
  }
}

int CServerTIEnum::ReadServerList(std::vector<std::string>& names, std::vector<unsigned>& ports,
                                  std::vector<std::string>& comments) {
  names.clear();
  ports.clear();
  comments.clear();
  // Rebuilds the three vectors from scratch, so each index holds one entry's name, port and
  // comment; this always returns 1.
  for (ServerEntry& entry : ::ReadServerList()) {
    names.push_back(std::move(entry.name));
    ports.push_back(entry.port);
    comments.push_back(std::move(entry.comment));
  }
  return 1;
}

int CServerTIEnum::InitServerList() {
  // Runs once: after a successful read, later calls return without adding the local server again.
  if (initialized_) return 1;
  OstrelPluginTrace(Settings().id, this, __FILE__, __LINE__, 1, "CServerTIEnum::Initialize()");
  AddLocalServer();
  if (!ReadServerList(names_, ports_, comments_)) return 0;
  initialized_ = true;
  return 1;
}

int CServerTIEnum::LoadChildren() {
  // On later loads the existing nodes are kept, and their connections with them.
  if (childrenLoaded_) {
    // The nodes stay (connected servers keep their connection); they are redrawn.
    ReadServerList(names_, ports_, comments_);
    for (size_t i = 0; i < ChildCount(); ++i) Child(i)->SetInvalid();
    return 1;
  }
  if (!InitServerList()) return 0;
  for (const std::string& name : names_) {
    // Returns 0 when a node cannot be created, leaving childrenLoaded_ false.
    if (!AddServerNode(name)) return 0;  // the server node's class is missing from this build
  }
  childrenLoaded_ = true;
  return 1;
}

int CServerTIEnum::Refresh() {
  // Before the list is read, or while the children are still wanted, there is nothing to add; the
  // first expansion builds them.
  if (!initialized_ || (GetState() & kChildrenWanted)) return 1;  // the first expansion reads it
  ReadServerList(names_, ports_, comments_);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (FindServer(names_[i])) continue;
    std::unique_ptr<COstrelTreeListItem> server = OstrelCreateObject("CServerTI");
    if (!server) break;  // the server node's class is missing from this build
    // The entry's index is the insert position, so a new node lands at its place in the list.
    InsertChild(i, std::move(server))->Initialize(this, names_[i]);
  }
  return 1;
}

CPluginNode* CServerTIEnum::AddServerNode(const std::string& name) {
  std::unique_ptr<COstrelTreeListItem> created = OstrelCreateObject("CServerTI");
  auto* server = dynamic_cast<CPluginNode*>(created.get());
  // When the created object is not a CPluginNode, it is destroyed and null is returned.
  if (!server) return nullptr;
  AddChild(std::move(created));
  server->Initialize(this, name);
  return server;
}

CPluginNode* CServerTIEnum::FindServer(const std::string& name) {
  for (size_t i = 0; i < ChildCount(); ++i) {
    auto* server = dynamic_cast<CPluginNode*>(Child(i));
    // Compared without regard to case, so "SRV" finds the node "srv".
    if (server && strcasecmp(server->GetName().c_str(), name.c_str()) == 0) return server;
  }
  return nullptr;
}

int CServerTIEnum::AddNewServers() {
  size_t before = ChildCount();
  Refresh();
  SetListInvalid();
  InvokeRefresh();
  // Returns the number of nodes Refresh added; with 4 before and 6 after, it returns 2.
  return static_cast<int>(ChildCount() - before);
}

void CServerTIEnum::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_pelloric_server.gif";
  int enable = 1, check = 0;
  // The task links take their enabled state from the menu, so the discover link is disabled during
  // a discovery.
  InitMenuInfo(kCmdDiscoverServers, enable, check, 0);
  int addEnabled = 1;
  InitMenuInfo(kCmdAddServerTask, addEnabled, check, 0);
  comment = PluginString(kIdsTaskIntro) + "<BR><BR>" +
            CommandLink(PluginString(kIdsTaskAddTip), kCmdAddServerTask, PluginString(kIdsTaskAdd),
                        addEnabled != 0) +
            "<BR>" +
            CommandLink(PluginString(kIdsTaskDiscoverTip), kCmdDiscoverServers,
                        PluginString(kIdsTaskDiscover), enable != 0);
  // The fleet monitor is created the first time the page is built; until then its commands fall
  // through to the base.
  if (!fleet_) fleet_ = std::make_unique<CFleetMonitor>(*this);
  comment += fleet_->PageSection();
}

int CServerTIEnum::Search(const std::string& query, size_t limit, std::vector<OstrelSearchHit>& hits) {
  if (!search_) search_ = std::make_unique<CFleetSearch>(*this);
  search_->Search(query, limit, hits);
  return 1;
}
