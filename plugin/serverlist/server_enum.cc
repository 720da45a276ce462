#include "plugin/serverlist/server_enum.h"

#include <strings.h>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/serverlist/server_list.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerTIEnum);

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
  if (viewMode_ == kPageOnly) {
    rect = OstrelRect{};
    return 1;
  }
  return CPluginNode::GetFrameMargins(rect, flag);
}

int CServerTIEnum::ReadServerList(std::vector<std::string>& names, std::vector<unsigned>& ports,
                                  std::vector<std::string>& comments) {
  names.clear();
  ports.clear();
  comments.clear();
  for (ServerEntry& entry : ::ReadServerList()) {
    names.push_back(std::move(entry.name));
    ports.push_back(entry.port);
    comments.push_back(std::move(entry.comment));
  }
  return 1;
}

int CServerTIEnum::InitServerList() {
  if (initialized_) return 1;
  OstrelPluginTrace(Settings().id, this, __FILE__, __LINE__, 1, "CServerTIEnum::Initialize()");
  AddLocalServer();
  if (!ReadServerList(names_, ports_, comments_)) return 0;
  initialized_ = true;
  return 1;
}

int CServerTIEnum::LoadChildren() {
  if (!InitServerList()) return 0;
  for (const std::string& name : names_) {
    std::unique_ptr<COstrelTreeListItem> server = OstrelCreateObject("CServerTI");
    if (!server) return 0;  // the server node's class is missing from this build
    AddChild(std::move(server))->Initialize(this, name);
  }
  return 1;
}

int CServerTIEnum::Refresh() {
  if (!initialized_ || (GetState() & kChildrenWanted)) return 1;  // the first expansion reads it
  ReadServerList(names_, ports_, comments_);
  for (size_t i = 0; i < names_.size(); ++i) {
    bool shown = false;
    for (size_t c = 0; c < ChildCount() && !shown; ++c) {
      auto* child = dynamic_cast<CPluginNode*>(Child(c));
      shown = child && strcasecmp(child->GetName().c_str(), names_[i].c_str()) == 0;
    }
    if (shown) continue;
    std::unique_ptr<COstrelTreeListItem> server = OstrelCreateObject("CServerTI");
    if (!server) break;  // the server node's class is missing from this build
    InsertChild(i, std::move(server))->Initialize(this, names_[i]);
  }
  return 1;
}

void CServerTIEnum::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_pelloric_server.gif";
  comment.clear();
}
