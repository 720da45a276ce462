/*
 * Builds a server's monitoring branch and its two monitor lists. CSMonitoringTI creates three
 * children (activity, connectivity and message log) and gives the two lists the rows it read while
 * building them. CMonitorListTI's LoadChildren gets rows from ReadRows, which the activity and
 * connectivity nodes answer from the server. ShowRows replaces the children with one item per row,
 * made by MakeItem and numbered from one. Refresh reloads directly. Row items show their fields in
 * kMonitorFields columns.
 */
#include "plugin/monitoring/monitoring_nodes.h"

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/monitoring/monitoring_support.h"
#include "plugin/server/server_resources.h"

OSTREL_IMPLEMENT_DYNCREATE(CSMonitoringTI);
OSTREL_IMPLEMENT_DYNCREATE(CSActivityTI);
OSTREL_IMPLEMENT_DYNCREATE(CSConnectivityTI);
OSTREL_IMPLEMENT_DYNCREATE(CActivityItemDisp);
OSTREL_IMPLEMENT_DYNCREATE(CConnectivityItemDisp);

using namespace qorvplugin::monitoring;

int CSMonitoringTI::LoadChildren() {
  OstrelResourceStack resources(GetResourceHandle());
  SFCServer* server = ServerOf(*this);
  if (server == nullptr) return 0;
  DropChildren(*this);

  auto activities = std::make_unique<CSActivityTI>();
  auto connectivity = std::make_unique<CSConnectivityTI>();
  auto log = std::make_unique<CMessageLogTI>();
  std::vector<std::string> activityRows, connectivityRows;
  // The read results are ignored here; the lists show whatever rows came back.
  server->GetActivityMonitorInfo(activityRows);
  server->GetConnectivityMonitorInfo(connectivityRows);
  server->GetMessageLog();

  struct NewChild {
    std::unique_ptr<CPluginNode> node;
    int caption;
  };
  // This order fixes the child indices: 0 is activity, 1 is connectivity and 2 is the message log.
  // The casts below rely on it.
  NewChild children[] = {{std::move(activities), kIdsActivities},
                      {std::move(connectivity), kIdsConnectivity},
                      {std::move(log), kIdsMessageLog}};
  for (NewChild& child : children) {
    std::string caption = PluginString(child.caption);
    child.node->SetName(caption);
    child.node->SetOwner(GetOwner());
    CPluginNode* added = static_cast<CPluginNode*>(AddChild(std::move(child.node)));
    added->Initialize(this, caption);
  }
  // The rows read here are the lists' first contents.
  static_cast<CSActivityTI*>(Child(0))->ShowRows(activityRows);
  static_cast<CSConnectivityTI*>(Child(1))->ShowRows(connectivityRows);
  return 1;
}

int CSMonitoringTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                std::vector<int>& formats, std::vector<int>& ids) {
  names = {PluginString(kIdsNameColumn), PluginString(kIdsDescriptionColumn)};
  widths = {180, 640};
  formats = {0, 0};
  ids = {1, 2};
  return 2;
}

void CSMonitoringTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_monitoring.gif";
  comment = PluginString(kIdsMonitoringComment);
}

// ---- Monitor rows

int CMonitorItemDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  // A column from 1 to kMonitorFields reads fields_[column - 1]; any other column is empty.
  std::string text = column >= 1 && column <= static_cast<int>(qorvplugin::kMonitorFields)
                         ? fields_[static_cast<size_t>(column - 1)]
                         : "";
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

void CMonitorItemDisp::GetPageData(std::string& caption, std::string& image,
                                   std::string& comment) {
  // The first field is the caption. Each later non-empty field is escaped and placed on its own
  // line.
  caption = fields_[0];
  image = "node_folder_log.gif";
  comment.clear();
  for (size_t i = 1; i < fields_.size(); ++i) {
    if (fields_[i].empty()) continue;
    comment += OstrelHtmlEscape(fields_[i]) + "<BR>";
  }
}

int CMonitorListTI::LoadChildren() {
  if (ServerOf(*this) == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  std::vector<std::string> rows;
  loading_ = true;
  // loading_ is true only while the rows are read.
  int read = ReadRows(rows);
  loading_ = false;
  // A server that returns no rows gives an empty list.
  if (!read) rows.clear();
  ShowRows(rows);
  return 1;
}

void CMonitorListTI::ShowRows(const std::vector<std::string>& rows) {
  rows_ = rows;
  DropChildren(*this);
  int number = 0;
  for (const std::string& row : rows_) {
    std::unique_ptr<CMonitorItemDisp> item = MakeItem();
    // Names start at "1", unlike message log items, which start at "0".
    std::string name = std::to_string(++number);
    item->SetName(name);
    item->SetOwner(GetOwner());
    item->SetRow(row);
    AddChild(std::move(item))->Initialize(this, name);
  }
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
}

int CMonitorListTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  // Refresh reloads without touching the flags, because ShowRows sets the built state itself.
  LoadChildren();
  MarkListChanged(*this);
  return 1;
}

int CMonitorListTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                std::vector<int>& formats, std::vector<int>& ids) {
  OstrelResourceStack resources(GetResourceHandle());
  names.clear();
  formats.clear();
  ids.clear();
  // Widths come from the list's ColumnWidths. Captions come from consecutive string ids starting
  // at FirstColumnCaption(), with ids 1 to kMonitorFields.
  widths = ColumnWidths();
  for (int i = 0; i < static_cast<int>(qorvplugin::kMonitorFields); ++i) {
    names.push_back(PluginString(FirstColumnCaption() + i));
    formats.push_back(0);
    ids.push_back(i + 1);
  }
  return static_cast<int>(names.size());
}

void CMonitorListTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = Image();
  comment = OstrelHtmlEscape(FolderText(*this, name_));
}

int CSActivityTI::ReadRows(std::vector<std::string>& rows) {
  SFCServer* server = ServerOf(*this);
  // Returns 0 when the node has no server; LoadChildren has already returned in that case.
  return server != nullptr ? server->GetActivityMonitorInfo(rows) : 0;
}

std::unique_ptr<CMonitorItemDisp> CSActivityTI::MakeItem() {
  return std::make_unique<CActivityItemDisp>();
}

int CSConnectivityTI::ReadRows(std::vector<std::string>& rows) {
  SFCServer* server = ServerOf(*this);
  return server != nullptr ? server->GetConnectivityMonitorInfo(rows) : 0;
}

std::unique_ptr<CMonitorItemDisp> CSConnectivityTI::MakeItem() {
  return std::make_unique<CConnectivityItemDisp>();
}
