/*
 * Builds the Monitoring branch under a connected server. It has a folder whose three children list
 * activity rows, connectivity rows and message-log entries, and backup-log lists with one item per
 * backup. Each list reaches its server through its owner context, drops its old children, adds one
 * display item per row, message or backup, then marks its children built. Refresh commands repeat
 * that read and ask the tree to redraw. The monitor lists and the message log subscribe to the
 * server environment in Initialize, once per node, and every node answers column queries from its
 * own cell_ member.
 */
#include "plugin/monitoring/monitoring_nodes.h"

#include <cstdio>

#include "peers/console/dialogs/messagelog/dlg_message_log_configure.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/server_context.h"
#include "plugin/monitoring/backup_number.h"
#include "plugin/monitoring/message_log_export.h"
#include "plugin/server/server_resources.h"

OSTREL_IMPLEMENT_DYNCREATE(CSMonitoringTI);
OSTREL_IMPLEMENT_DYNCREATE(CSActivityTI);
OSTREL_IMPLEMENT_DYNCREATE(CSConnectivityTI);
OSTREL_IMPLEMENT_DYNCREATE(CActivityItemDisp);
OSTREL_IMPLEMENT_DYNCREATE(CConnectivityItemDisp);
OSTREL_IMPLEMENT_DYNCREATE(CMessageLogTI);
OSTREL_IMPLEMENT_DYNCREATE(CMessageLogItemDisp);
OSTREL_IMPLEMENT_DYNCREATE(CBackupLogTI);
OSTREL_IMPLEMENT_DYNCREATE(CBackupLogItemDisp);

namespace {

// Command id of a backup item's delete; InitMenuInfo always enables it and Command deletes only on
// it.
constexpr int kCmdDelete = 35009;

void Trace(COstrelTreeListItem* node, const char* text) {
  OstrelPluginTrace(Settings().id, node, __FILE__, __LINE__, 4, text);
}

// Shows the object model's last error text in an error box titled `caption`; callers use it after
// a failed server call.
void ShowLastError(const std::string& caption) {
  OstrelMessageBox(SFCObject::GetLastError(), caption, MB_OK | MB_ICONERROR);
}

// Null when the node has no owner context or the context has no server; the loaders here return 0
// on null.
SFCServer* ServerOf(const CPluginNode& node) {
  IServerContext* owner = node.GetOwner();
  return owner != nullptr ? owner->GetServer() : nullptr;
}

// Detaches from the last child down so the index passed to Child stays in range; on a node without
// children the loop does nothing.
void DropChildren(CPluginNode& node) {
  while (node.ChildCount() > 0) node.DetachChild(node.Child(node.ChildCount() - 1));
}

// What the list `name` holds, from the server node's folder texts (plain text).
std::string FolderText(const CPluginNode& node, const std::string& name) {
  // Empty text when the owner or its server node is missing, so pages and cells show nothing
  // rather than fail.
  IServerContext* owner = node.GetOwner();
  CPluginNode* server = owner != nullptr ? owner->GetServerNode() : nullptr;
  return server != nullptr ? server->GetFolderText(name) : "";
}

// A list's row in the Monitoring folder: its name, then what it holds.
treeListViewInfo FolderCell(CPluginNode& node, int column) {
  // Both icon slots take the node's icon; for example, column 2 of the Message Log row gives the
  // server node's folder text for that name, and any column past 2 gives an empty string.
  int icon = node.GetIcon();
  return {icon, icon,
          column == 1   ? node.GetName()
          : column == 2 ? FolderText(node, node.GetName())
                        : "",
          0};
}

// Invalidates the list first, then the node, and only then asks the tree to refresh, so the redraw
// sees the new children.
void MarkListChanged(CPluginNode& node) {
  node.SetListInvalid();
  node.SetInvalid();
  COstrelTreeListItem::InvokeRefresh();
}

}  // namespace

// ---- CEnvSubscription

CEnvSubscription::~CEnvSubscription() {
  // Unsubscribes only when Start found an environment and got a key back; a node that never
  // started leaves nothing to undo.
  if (env_ != nullptr && !key_.empty()) env_->UnSubscribe(key_);
}

void CEnvSubscription::Start(CPluginNode& node, const char* trace) {
  // started_ is set before the lookup, so a second Start does nothing even if the first found no
  // environment and holds no key.
  if (started_) return;
  started_ = true;
  IServerContext* owner = node.GetOwner();
  env_ = owner != nullptr ? owner->GetServerEnv() : nullptr;
  if (env_ != nullptr) key_ = env_->Subscribe(&node);
  Trace(&node, trace);
}

// ---- CSMonitoringTI

int CSMonitoringTI::LoadChildren() {
  OstrelResourceStack resources(GetResourceHandle());
  SFCServer* server = ServerOf(*this);
  if (server == nullptr) return 0;
  DropChildren(*this);

  auto activities = std::make_unique<CSActivityTI>();
  auto connectivity = std::make_unique<CSConnectivityTI>();
  auto log = std::make_unique<CMessageLogTI>();
  std::vector<std::string> activityRows, connectivityRows;
  // The rows are read before any child exists; they are shown only after the children are added.
  server->GetActivityMonitorInfo(activityRows);
  server->GetConnectivityMonitorInfo(connectivityRows);
  server->GetMessageLog();

  struct NewChild {
    std::unique_ptr<CPluginNode> node;
    int caption;
  };
  NewChild children[] = {{std::move(activities), kIdsActivities},
                      {std::move(connectivity), kIdsConnectivity},
                      {std::move(log), kIdsMessageLog}};
  // The array's order sets the child order: Activities at 0 and Connectivity at 1, which the casts
  // below depend on.
  for (NewChild& child : children) {
    std::string caption = PluginString(child.caption);
    child.node->SetName(caption);
    child.node->SetOwner(GetOwner());
    // Initialize runs after AddChild, with this folder as parent; for the two monitor lists and
    // the log it also starts the environment subscription.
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
  // Columns map one-to-one onto fields: column 3 shows fields_[2], while column 0 or 6 shows empty
  // text.
  std::string text = column >= 1 && column <= static_cast<int>(qorvplugin::kMonitorFields)
                         ? fields_[static_cast<size_t>(column - 1)]
                         : "";
  // cell_ is a member, so the pointer handed back stays valid after return until the next call
  // overwrites it.
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

void CMonitorItemDisp::GetPageData(std::string& caption, std::string& image,
                                   std::string& comment) {
  caption = fields_[0];
  image = "node_folder_log.gif";
  comment.clear();
  // fields_[0] is the caption, so the comment starts at fields_[1]; for row "a#b##d" the caption
  // is "a" and the comment "b<BR>d<BR>", with empty fields skipped.
  for (size_t i = 1; i < fields_.size(); ++i) {
    if (fields_[i].empty()) continue;
    comment += OstrelHtmlEscape(fields_[i]) + "<BR>";
  }
}

int CMonitorListTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  cell_ = FolderCell(*this, column);
  info = &cell_;
  return 1;
}

int CMonitorListTI::Initialize(COstrelTreeListItem* parent, const std::string& name) {
  CPluginNode::Initialize(parent, name);
  subscription_.Start(*this, "Creating subscriberkey");
  return 1;
}

int CMonitorListTI::LoadChildren() {
  // Checked before the load, so a disconnected list keeps its children and returns 0.
  if (ServerOf(*this) == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  std::vector<std::string> rows;
  loading_ = true;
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
    // Item names count from 1: the third row is named "3".
    std::string name = std::to_string(++number);
    item->SetName(name);
    item->SetOwner(GetOwner());
    item->SetRow(row);
    AddChild(std::move(item))->Initialize(this, name);
  }
  // Marks the children built and no longer wanted, the same flags the message and backup loaders
  // set.
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
}

int CMonitorListTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  // Only refresh is handled here; it reads the server again and then redraws.
  if (command != kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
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
  widths = ColumnWidths();
  for (int i = 0; i < static_cast<int>(qorvplugin::kMonitorFields); ++i) {
    // Captions come from consecutive resource ids: the activities list reads 22710 to 22714.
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

// ---- The message log

void CMessageLogItemDisp::SetMessage(const Message& message, int position) {
  message_ = message;
  position_ = position;
}

const char* CMessageLogItemDisp::IconFile(int type) {
  // Any type other than 0 or 1, negative ones included, gets the stop icon.
  if (type == 0) return "info.ico";
  if (type == 1) return "warning.ico";
  return "stop.ico";
}

int CMessageLogItemDisp::GetIcon() { return IconIndex(IconFile(message_.type)); }

int CMessageLogItemDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  const std::string* texts[] = {&message_.dateTime, &message_.source, &message_.description,
                                &message_.extended};
  std::string text = column >= 1 && column <= 4 ? *texts[column - 1] : "";
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

void CMessageLogItemDisp::GetPageData(std::string& caption, std::string& image,
                                      std::string& comment) {
  caption = message_.description;
  image = "node_message_log.gif";
  // Date and source sit on their own lines, then a blank line, then the extended text; the
  // description is the caption.
  comment = OstrelHtmlEscape(message_.dateTime) + "<BR>" + OstrelHtmlEscape(message_.source) +
            "<BR><BR>" + OstrelHtmlEscape(message_.extended);
}

int CMessageLogTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  cell_ = FolderCell(*this, column);
  info = &cell_;
  return 1;
}

int CMessageLogTI::Initialize(COstrelTreeListItem* parent, const std::string& name) {
  CPluginNode::Initialize(parent, name);
  subscription_.Start(*this, "CMessageLogTI::Creating subscriberkey");
  return 1;
}

SFCMessageLog* CMessageLogTI::Log() {
  SFCServer* server = ServerOf(*this);
  return server != nullptr ? server->GetMessageLog() : nullptr;
}

int CMessageLogTI::LoadChildren() {
  SFCMessageLog* log = Log();
  if (log == nullptr) return 0;
  DropChildren(*this);
  loading_ = true;
  // The log's read position goes back to its start, so each load walks from the first message.
  log->SetStartPosition();
  CMessageLogItemDisp::Message message;
  int position = 0;
  // The loop ends at the first result other than 1; `message` is reused and refilled by each call.
  while (log->GetNextMessage(message.type, message.dateTime, message.source,
                             message.description, message.extended) == 1) {
    auto item = std::make_unique<CMessageLogItemDisp>();
    // Names count from 0, unlike the monitor lists: the third message is named "2".
    std::string name = std::to_string(position);
    item->SetName(name);
    item->SetOwner(GetOwner());
    item->SetMessage(message, position);
    AddChild(std::move(item))->Initialize(this, name);
    ++position;
  }
  loading_ = false;
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

void CMessageLogTI::Rebuild() {
  // Clears the built flag and sets the wanted flag, the reverse of what LoadChildren leaves,
  // before GetItems asks for the children.
  ClearState(kChildrenBuilt);
  SetState(kChildrenWanted);
  GetItems(0);
  MarkListChanged(*this);
}

int CMessageLogTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                               std::vector<int>& formats, std::vector<int>& ids) {
  OstrelResourceStack resources(GetResourceHandle());
  names.clear();
  for (int i = 0; i < 4; ++i) names.push_back(PluginString(kIdsMessageLogColumnFirst + i));
  widths = {170, 130, 380, 280};
  formats = {0, 0, 0, 0};
  ids = {1, 2, 3, 4};
  return 4;
}

int CMessageLogTI::AppMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  // Returns 1 only when the Action menu loads; TreeMenuInfo and ListMenuInfo share the other menu.
  return OstrelLoadMenu(kMenuMessageLogAction, menu) ? 1 : 0;
}

int CMessageLogTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuMessageLog, menu) ? 1 : 0;
}

int CMessageLogTI::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

int CMessageLogTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // The three log commands are enabled only while a log is reachable and are never checked; all
  // other commands go to the base node.
  if (command == kCmdMessageLogConfigure || command == kCmdMessageLogClear ||
      command == kCmdMessageLogExport) {
    enable = Log() != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CMessageLogTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdMessageLogConfigure: {
      SFCMessageLog* log = Log();
      // Returns 0 when the log is gone, so the dialog is never opened without one.
      if (log == nullptr) return 0;
      CDlgMessageLogConfigure dialog(log);
      dialog.DoModal();
      return 1;
    }
    case kCmdMessageLogClear:
      Clear();
      return 1;
    case kCmdMessageLogExport:
      Export();
      return 1;
    case kCmdRefresh:
      Rebuild();
      return 1;
    default:
      return CPluginNode::Command(selection, command, extra, data);
  }
}

bool CMessageLogTI::Clear() {
  SFCMessageLog* log = Log();
  if (log == nullptr) return false;
  COstrelWaitCursor wait;
  // On failure the server's error text is shown and the list is left as it was.
  if (!log->ClearAllLogEntries()) {
    ShowLastError(PluginString(kIdsMessageLogCaption));
    return false;
  }
  Rebuild();
  return true;
}

bool CMessageLogTI::Export() {
  // Phase 0: the file; phase 1: the header and each item; phase 2: closed.
  // From the tree's menu the list may not have been read yet: an export then holds
  // the server's log, not an empty one.
  if (!GetItems(0)) return false;
  qorvplugin::MessageLogWriter writer;
  if (!writer.Begin()) return false;
  if (!writer.Write(qorvplugin::MessageLogExportHeader())) return false;
  for (size_t i = 0; i < ChildCount(); ++i) {
    COstrelTreeListItem* item = Child(i);
    std::vector<std::string> fields;
    // Each item gives its four list texts, so the file holds exactly what the list columns show; a
    // null cell becomes an empty field.
    for (int column = 1; column <= 4; ++column) {
      treeListViewInfo* cell = nullptr;
      item->GetListViewInfo(cell, column, 0);
      fields.push_back(cell != nullptr ? cell->text : "");
    }
    if (!writer.Write(fields)) return false;
  }
  writer.End();
  return true;
}

void CMessageLogTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  image = "node_message_log.gif";
  comment = OstrelHtmlEscape(FolderText(*this, name_));
  // A blank line separates the folder text from what follows only when that text is not empty.
  if (!comment.empty()) comment += "<BR><BR>";
  // The empty notice also needs the built flag, so a list not yet read is not called empty.
  if (GetState() & kChildrenBuilt && ChildCount() == 0) {
    comment += OstrelHtmlEscape(PluginString(kIdsMessageLogEmpty)) + "<BR><BR>";
  }
  struct Link {
    int command, text;
  };
  const Link links[] = {{kCmdMessageLogConfigure, kIdsMessageLogConfigure},
                        {kCmdMessageLogClear, kIdsMessageLogClear},
                        {kCmdMessageLogExport, kIdsMessageLogExport}};
  for (const Link& link : links) {
    int enable = 0, check = 0;
    // Each link is enabled exactly as its menu command is, by the same InitMenuInfo.
    InitMenuInfo(link.command, enable, check, 0);
    std::string text = PluginString(link.text);
    comment += CommandLink(text, link.command, text, enable != 0) + "<BR>";
  }
}

// ---- Backup logs

CBackupLogTI::CBackupLogTI() { name_ = "Backup Log"; }
CBackupLogTI::~CBackupLogTI() = default;

void CBackupLogTI::Attach(SFCUser* user) {
  user_ = user;
  // The logs are built once from the user's connection id, name and data folder as they are at
  // this call; a null user leaves no logs, and LoadChildren then returns 0.
  logs_ = user != nullptr ? std::make_unique<SFCBackupLogs>(user->GetConid(), user->GetName(),
                                                            user->GetDataPath())
                          : nullptr;
}

void CBackupLogTI::Attach(std::unique_ptr<SFCBackupLogs> logs, SFCUser* user) {
  logs_ = std::move(logs);
  user_ = user;
}

int CBackupLogTI::LoadChildren() {
  if (!logs_) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  // Children are dropped before Refresh, so a failed refresh leaves an empty list after the error
  // box.
  DropChildren(*this);
  if (!logs_->Refresh()) {
    ShowLastError(name_);
    return 0;
  }
  std::vector<std::string> names;
  logs_->GetListOfBackups(names);
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> lines;
    // Position i in the server's list is both the log fetched here and the index stored for a
    // later delete.
    logs_->GetBackupLog(static_cast<int>(i), lines);
    auto item = std::make_unique<CBackupLogItemDisp>();
    item->SetName(names[i]);
    item->SetOwner(GetOwner());
    item->SetBackup(static_cast<int>(i), names[i], std::move(lines));
    AddChild(std::move(item))->Initialize(this, names[i]);
  }
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

int CBackupLogTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                              std::vector<int>& formats, std::vector<int>& ids) {
  OstrelResourceStack resources(GetResourceHandle());
  names = {PluginString(kIdsBackupLogColumnName), PluginString(kIdsBackupLogColumnNumber)};
  widths = {260, 140};
  formats = {0, 0};
  ids = {1, 2};
  return 2;
}

int CBackupLogTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  // Uses the same reset as the message log's Rebuild: built cleared, wanted set, then GetItems and
  // a redraw.
  ClearState(kChildrenBuilt);
  SetState(kChildrenWanted);
  GetItems(0);
  MarkListChanged(*this);
  return 1;
}

void CBackupLogTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  image = "node_backup_log.gif";
  comment = OstrelHtmlEscape(PluginString(kIdsBackupLogComment)) + "<BR><BR>";
  std::vector<std::string> backups;
  // The user's own list is preferred; the attached logs are used only when there is no user.
  if (user_ != nullptr) {
    user_->GetListOfBackups(backups);
  } else if (logs_) {
    logs_->GetListOfBackups(backups);
  }
  if (backups.empty()) {
    comment += OstrelHtmlEscape(PluginString(kIdsBackupLogNone)) + "<BR><BR>";
    return;
  }
  comment += "<FONT color=#008000>";
  for (const std::string& backup : backups) comment += OstrelHtmlEscape(backup) + "<BR>";
  comment += "</FONT><BR><BR>";
}

void CBackupLogItemDisp::SetBackup(int index, const std::string& name,
                                   std::vector<std::string> lines) {
  index_ = index;
  backupName_ = name;
  // The number is derived from the name by BackupNumberFromName, not read from the server.
  number_ = qorvplugin::BackupNumberFromName(name);
  lines_ = std::move(lines);
}

std::string CBackupLogItemDisp::NumberText() const {
  char text[16];
  // Upper-case hex with a 0x prefix, so 255 gives "0xFF"; the buffer holds the prefix, eight
  // digits and the terminator.
  std::snprintf(text, sizeof text, "0x%X", number_);
  return text;
}

int CBackupLogItemDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  cell_ = treeListViewInfo{icon, icon, column == 1 ? backupName_ : column == 2 ? NumberText() : "",
                           0};
  info = &cell_;
  return 1;
}

int CBackupLogItemDisp::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // Delete is always enabled on an item; other commands go to the backup list's handling.
  if (command == kCmdDelete) {
    enable = 1;
    check = 0;
    return 1;
  }
  return CBackupLogTI::InitMenuInfo(command, enable, check, flag);
}

int CBackupLogItemDisp::Command(COstrelTLItemList& selection, int command, int extra,
                                void* data) {
  auto* parent = dynamic_cast<CBackupLogTI*>(GetParent());
  // Anything but delete, or an item whose parent is not a backup list with logs, goes to the base
  // node.
  if (command != kCmdDelete || parent == nullptr || parent->Logs() == nullptr) {
    return CPluginNode::Command(selection, command, extra, data);
  }
  OstrelResourceStack resources(GetResourceHandle());
  // A failed delete shows the error under the list's name and still counts as handled.
  if (!parent->Logs()->DeleteLog(index_)) {
    ShowLastError(parent->GetName());
    return 1;
  }
  COstrelTLItemList none;
  // The parent reloads with an empty selection; indices are positions, so the remaining items get
  // fresh ones after a delete.
  parent->Command(none, kCmdRefresh, 0, nullptr);
  return 1;
}

void CBackupLogItemDisp::GetPageData(std::string& caption, std::string& image,
                                     std::string& comment) {
  caption = backupName_;
  image = "node_backup_log.gif";
  comment.clear();
  // Each log line is escaped and ends with a line break; a backup with no lines gives an empty
  // comment.
  for (const std::string& line : lines_) comment += OstrelHtmlEscape(line) + "<BR>";
}
