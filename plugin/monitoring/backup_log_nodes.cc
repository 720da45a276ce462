/*
 * Shows a user's backup logs as a tree node with one child per backup. CBackupLogTI holds an
 * SFCBackupLogs object and, on each load, builds a CBackupLogItemDisp for each name the server
 * lists. Each child carries its index, its name, a number parsed from the name, and its log lines.
 * Refresh resets the node's state flags and reloads. A child's delete asks the parent's logs to
 * delete by index, then refreshes the parent, so the remaining children get new indices. Texts
 * from the server are HTML-escaped on every page.
 */
#include "plugin/monitoring/monitoring_nodes.h"

#include <cstdio>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/monitoring/backup_number.h"
#include "plugin/monitoring/monitoring_support.h"

OSTREL_IMPLEMENT_DYNCREATE(CBackupLogTI);
OSTREL_IMPLEMENT_DYNCREATE(CBackupLogItemDisp);

namespace {

// The host's delete command.
constexpr int kCmdDelete = 35009;

}  // namespace

using namespace qorvplugin::monitoring;

CBackupLogTI::CBackupLogTI() { name_ = "Backup Log"; }
CBackupLogTI::~CBackupLogTI() = default;

// Builds a fresh logs object from the user's current conid, name and data path. With nullptr the
// node has no logs, and LoadChildren returns 0.
void CBackupLogTI::Attach(SFCUser* user) {
  user_ = user;
  followsUser_ = user != nullptr;
  logs_ = user != nullptr ? std::make_unique<SFCBackupLogs>(user->GetConid(), user->GetName(),
                                                            user->GetDataPath())
                          : nullptr;
}

// followsUser_ is false, so LoadChildren keeps this given object instead of rebuilding it from the
// user.
void CBackupLogTI::Attach(std::unique_ptr<SFCBackupLogs> logs, SFCUser* user) {
  logs_ = std::move(logs);
  user_ = user;
  followsUser_ = false;
}

int CBackupLogTI::LoadChildren() {
  // The server finds the logs by the user's name (and deletes them in its data
  // folder): a user renamed or whose data moved since the last read keeps its logs.
  if (followsUser_) Attach(user_);
  if (!logs_) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  // Old children are dropped before Refresh, so a failed refresh leaves the node empty, with the
  // error shown and the built state not set.
  DropChildren(*this);
  if (!logs_->Refresh()) {
    ShowLastError(name_);
    return 0;
  }
  std::vector<std::string> names;
  logs_->GetListOfBackups(names);
  // Index i pairs names[i] with GetBackupLog(i). The same index is what delete later passes to
  // DeleteLog.
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> lines;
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
  // Widths suit the name and number columns. Ids 1 and 2 match the columns GetListViewInfo
  // answers.
  widths = {260, 140};
  formats = {0, 0};
  ids = {1, 2};
  return 2;
}

int CBackupLogTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  // The state flags are reset so that GetItems(0) finds the children wanted rather than built; the
  // list is then marked changed.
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
  // A user's own list is preferred over the logs object. With neither, the page shows the "none"
  // text.
  if (user_ != nullptr) {
    user_->GetListOfBackups(backups);
  } else if (logs_) {
    logs_->GetListOfBackups(backups);
  }
  if (backups.empty()) {
    comment += OstrelHtmlEscape(PluginString(kIdsBackupLogNone)) + "<BR><BR>";
    return;
  }
  // Backup names are shown in green, each escaped and on its own line.
  comment += "<FONT color=#008000>";
  for (const std::string& backup : backups) comment += OstrelHtmlEscape(backup) + "<BR>";
  comment += "</FONT><BR><BR>";
}

void CBackupLogItemDisp::SetBackup(int index, const std::string& name,
                                   std::vector<std::string> lines) {
  index_ = index;
  backupName_ = name;
  // Hexadecimal digits in the name give the number; for example "bk_10" gives 0x10.
  number_ = qorvplugin::BackupNumberFromName(name);
  lines_ = std::move(lines);
}

std::string CBackupLogItemDisp::NumberText() const {
  char text[16];
  // A 16-byte buffer holds "0x", up to eight upper-case digits and the terminator; for example, 26
  // gives "0x1A".
  std::snprintf(text, sizeof text, "0x%X", number_);
  return text;
}

int CBackupLogItemDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  // Column 1 shows the name, column 2 the number, and any other column is empty. The cell is kept
  // in a member so the returned pointer stays valid after the call.
  cell_ = treeListViewInfo{icon, icon, column == 1 ? backupName_ : column == 2 ? NumberText() : "",
                           0};
  info = &cell_;
  return 1;
}

int CBackupLogItemDisp::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // Delete is always enabled on a backup item. Other commands go to CBackupLogTI's handling.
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
  // Generic handling takes over when the command is not delete, or the parent is not a backup log
  // node with logs.
  if (command != kCmdDelete || parent == nullptr || parent->Logs() == nullptr) {
    return CPluginNode::Command(selection, command, extra, data);
  }
  OstrelResourceStack resources(GetResourceHandle());
  // A failed delete shows the error under the parent's name and counts as handled, without a
  // refresh.
  if (!parent->Logs()->DeleteLog(index_)) {
    ShowLastError(parent->GetName());
    return 1;
  }
  // The parent's refresh, given an empty selection, rebuilds the list so indices match the
  // server's new order.
  COstrelTLItemList none;
  parent->Command(none, kCmdRefresh, 0, nullptr);
  return 1;
}

void CBackupLogItemDisp::GetPageData(std::string& caption, std::string& image,
                                     std::string& comment) {
  caption = backupName_;
  image = "node_backup_log.gif";
  comment.clear();
  // Each log line is escaped and ended by a line break.
  for (const std::string& line : lines_) comment += OstrelHtmlEscape(line) + "<BR>";
}
