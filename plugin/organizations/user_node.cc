/*
 * Represents one server user in the tree and list: it draws the user's row, adds a backup-log
 * child on demand, and runs the user's commands through the user object, environment objects and
 * dialogs. Row texts and icon are cached in row_ and icon_; any change that can alter them clears
 * rowRead_ so ReadRow reads them again on the next draw. Update events for a row not yet drawn
 * only set refreshWanted_ until shown_ becomes true. restoreShown_ records that the shared restore
 * view is bound here, and switches the page, the run and cancel commands and the output view.
 */
#include "plugin/organizations/user_node.h"

#include <strings.h>

#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"
#include "peers/console/dialogs/users/dlg_user_modify.h"
#include "peers/console/dialogs/users/dlg_user_restore.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/output_view.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "platform/registry.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/server_context.h"
#include "plugin/monitoring/monitoring_nodes.h"
#include "plugin/organizations/org_commands.h"
#include "plugin/organizations/organization_node.h"
#include "plugin/organizations/admin_login.h"
#include "plugin/organizations/org_reports.h"
#include "plugin/organizations/restore_view.h"
#include "plugin/organizations/user_columns.h"
#include "plugin/serverlist/server_list.h"

OSTREL_IMPLEMENT_DYNCREATE(CSUserTI);

using namespace qorvplugin;

namespace {

// The only event id OnEvent acts on.
constexpr int kEventUserModified = 1;
// Key read by InitMenuInfo for the clear-password policy value.
constexpr const char* kAdminGuiKey = "SOFTWARE\\Quintaris\\Calvara Pelloric Admin Gui\\CurrentVersion";

}  // namespace

// The node's name is the one argument to the format, so "Refresh User: %s" names the user; the
// trace goes out at level 4.
void CSUserTI::Trace(const char* format) {
  std::string text = OstrelFormatString(format, name_.c_str());
  OstrelPluginTrace(Settings().id, this, __FILE__, __LINE__, 4, text.c_str());
}

CSUserTI::CSUserTI() = default;

CSUserTI::~CSUserTI() {
  // The output view must not outlive the node that owns it.
  if (restoreShown_) {
    restoreShown_ = false;
    // The shared view is unbound only while it is still bound to this node; another node's binding
    // is left alone.
    if (CUserRestoreView* view = CUserRestoreView::Existing(); view != nullptr && view->Bound() == this) {
      view->Unbind();
    }
    // Passing null detaches output_ from the host before the unique_ptr is destroyed with the
    // node.
    if (output_ != nullptr) SetOutputView(nullptr, 0, "", 0);
  }
}

// Null when the parent is not an organization node; every caller checks.
CSOrganizationTI* CSUserTI::Organization() const {
  return dynamic_cast<CSOrganizationTI*>(GetParent());
}

// The user object is reloaded only when an event asked for it; clearing rowRead_ makes the next
// ReadRow read the cells again.
int CSUserTI::Refresh() {
  Trace("Refresh User: %s");
  if (refreshWanted_ && user_ != nullptr) {
    user_->Refresh(0);
    refreshWanted_ = false;
    rowRead_ = false;
  }
  return 1;
}

void CSUserTI::ReadRow() {
  if (rowRead_ || user_ == nullptr) return;
  // Twelve slots let column ids 2 to 11 index directly; slots 0 and 1 stay empty because column 1
  // is drawn from name_.
  row_.assign(12, "");
  for (int column = 2; column <= 11; ++column) row_[column] = UserColumnText(*user_, column);
  icon_ = IconIndex(UserIconFile(*user_));
  rowRead_ = true;
}

int CSUserTI::LoadChildren() {
  // Only a user that is opened comes here (selected, or reached through its page): an
  // organization lists its users without asking for their children, so a list of
  // thousands reads nobody's backup logs.
  if (!(GetState() & kChildrenWanted) || (GetState() & kChildrenBuilt)) return 1;
  // Failing here leaves kChildrenWanted set, so a later call can try again.
  if (user_ == nullptr) return 0;
  auto logs = std::make_unique<CBackupLogTI>();
  logs->SetOwner(owner_);
  logs->Attach(user_);
  std::string caption = logs->GetName();
  AddChild(std::move(logs))->Initialize(this, caption);
  // Wanted becomes built, so later calls stop at the guard and the log node is never added twice.
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

CBackupLogTI* CSUserTI::BackupLogs() {
  // Null when GetItems fails; otherwise the first child of type CBackupLogTI, or null if none.
  if (!GetItems(kChildrenWanted)) return nullptr;
  for (size_t i = 0; i < ChildCount(); ++i) {
    if (auto* logs = dynamic_cast<CBackupLogTI*>(Child(i))) return logs;
  }
  return nullptr;
}

// Busy without a user object or while the organization's tree is busy; a busy row shows the plain
// user icon and only its name.
bool CSUserTI::RowBusy() const {
  CSOrganizationTI* organization = Organization();
  return user_ == nullptr || (organization != nullptr && organization->TreeBusy());
}

int CSUserTI::RowIcon(bool busy) {
  // Busy rows skip ReadRow, so no user fields are read then.
  if (busy) return IconIndex("Unit_user.ico");
  ReadRow();
  return icon_;
}

int CSUserTI::GetIcon() { return RowIcon(RowBusy()); }

int CSUserTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  // A row drawn for the first time takes an update that came while it was not shown.
  if (!shown_) {
    shown_ = true;
    Refresh();
  }
  // Asked once per cell, for every row of a large list: the busy state is found once.
  bool busy = RowBusy();
  int icon = RowIcon(busy);
  std::string text;
  // Column 1 is drawn from name_ even when busy; other columns stay blank when busy or outside 2
  // to 11.
  if (column == 1) {
    text = name_;
  } else if (!busy && column >= 2 && column <= 11) {
    text = row_[static_cast<size_t>(column)];
  }
  // A member, so the pointer returned in info stays valid after the call; each call overwrites it.
  cell_ = treeListViewInfo{icon, icon, std::move(text), 0};
  info = &cell_;
  return 1;
}

void CSUserTI::ShowError(const std::string& text) {
  OstrelMessageBox(text, name_, MB_OK | MB_ICONERROR);
}

// Returns 0 without change for a missing user, a stale organization, an unchanged name or a
// failing SetName, which shows the error.
int CSUserTI::EndEdit(const std::string& newName) {
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || (organization != nullptr && organization->IsStale())) return 0;
  if (newName == user_->GetName()) return 0;
  if (!user_->SetName(newName, 0)) {
    ShowError(SFCObject::GetLastError());
    return 0;
  }
  // Read back from the user, so the node shows the name as the server stored it; the parent then
  // re-sorts this node.
  name_ = user_->GetName();
  if (CSOrganizationTI* parent = Organization()) parent->PlaceSorted(this);
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSUserTI::CanDrag() {
  CSOrganizationTI* organization = Organization();
  return user_ != nullptr && organization != nullptr && !organization->IsStale() ? 1 : 0;
}

int CSUserTI::GetClipboardFormat() { return kClipUser; }

// An empty list, or any item not a user configuration, refuses the whole drop.
int CSUserTI::CanDrop(COstrelTLItemList& items, int) {
  if (items.empty()) return 0;
  for (COstrelTreeListItem* item : items) {
    if (OstrelClassName(*item) != kUserConfigurationClass) return 0;
  }
  return 1;
}

// Assigns each dropped configuration to the user; returns 1 when at least one SetConfig succeeded.
int CSUserTI::Drop(COstrelTLItemList& items, int) {
  int done = 0;
  for (COstrelTreeListItem* item : items) {
    auto* configuration = dynamic_cast<CPluginNode*>(item);
    if (configuration == nullptr || OstrelClassName(*item) != kUserConfigurationClass) continue;
    IServerContext* from = configuration->GetOwner();
    // Servers are compared by host name; a missing owner on either side counts as another server.
    if (from == nullptr || owner_ == nullptr || from->GetHostName() != owner_->GetHostName()) {
      ShowError("The configuration " + configuration->GetName() +
                " belongs to another server: only a configuration of this server can be assigned.");
      continue;
    }
    if (!user_->SetConfig(configuration->GetName())) {
      ShowError(SFCObject::GetLastError());
      continue;
    }
    done = 1;
  }
  // The row is re-read and redrawn only after a success.
  if (done) {
    rowRead_ = false;
    SetInvalid();
    InvokeRefresh();
  }
  return done;
}

int CSUserTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuUser, menu) ? 1 : 0;
}

int CSUserTI::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

int CSUserTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  CPluginNode::InitMenuInfo(command, enable, check, flag);
  // Read before the states: the machine's policy value "cpwDisabled" switches off
  // clearing a password.
  platform::RegValue policy;
  bool clearDisabled =
      platform::RegGetValue(platform::RegRoot::kLocalMachine, kAdminGuiKey, "cpwDisabled", policy) == 0;
  // Needs the user, the owner and a server object from the owner.
  bool connected = user_ != nullptr && owner_ != nullptr && owner_->GetServer() != nullptr;
  switch (command) {
    case kCmdDelete:
    case kCmdProperties:
    case kCmdRestoreMigrated:
    case kCmdGoToConfiguration:
    case kCmdRestoreFiles:
    case kCmdExportDatabase:
    case kCmdMoveUserData:
      enable = connected ? 1 : 0;
      break;
    case kCmdClearPassword:
      enable = connected && !clearDisabled ? 1 : 0;
      break;
    case kCmdRestoreView:
    case kCmdMoveToServer:
    case kCmdUserReport:
    case kCmdUserChangedFilesReport:
    case kCmdUserMigratedReport:
    case kCmdGoToBackupLogs:
      enable = connected ? 1 : 0;
      break;
    case kCmdRestoreRun:
    case kCmdRestoreCancel:
      // Run and cancel are enabled only while the restore view is bound to this node.
      enable = connected && restoreShown_ ? 1 : 0;
      break;
    default:
      // Other commands keep what the base InitMenuInfo set.
      break;
  }
  return 1;
}

int CSUserTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  // Refresh goes to the base before the guards, so it works without a user or with a stale
  // organization; other commands then do nothing and return 1.
  if (command == kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || organization == nullptr || organization->IsStale()) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdDelete:
      // Delete acts on the whole selection: other users delete themselves, and organizations get
      // their own delete with only themselves selected; this node goes last.
      for (COstrelTreeListItem* item : selection) {
        if (item == this) continue;
        if (auto* user = dynamic_cast<CSUserTI*>(item)) user->Delete();
        else if (auto* other = dynamic_cast<CSOrganizationTI*>(item)) {
          COstrelTLItemList one;
          one.push_back(other);
          other->Command(one, kCmdDelete, 0, nullptr);
        }
      }
      Delete();
      return 1;
    case kCmdProperties: return Properties();
    case kCmdClearPassword: return ClearPassword();
    case kCmdRestoreMigrated: return RestoreMigrated();
    case kCmdGoToConfiguration: return GoToConfiguration();
    case kCmdGoToBackupLogs: return GoToBackupLogs();
    case kCmdRestoreFiles: return RestoreFiles();
    case kCmdExportDatabase: return ExportDatabase();
    case kCmdMoveUserData: return MoveUserData();
    // Binds the restore view; the template id it returns is dropped here.
    case kCmdRestoreView: GetCustomView(); return 1;
    case kCmdRestoreRun:
      if (restoreShown_) CUserRestoreView::Get().Restore();
      return 1;
    case kCmdRestoreCancel:
      if (restoreShown_) CUserRestoreView::Get().Unbind();
      return 1;
    case kCmdMoveToServer: return MoveToServer();
    case kCmdUserReport: return Report(ReportKind::kConfiguration);
    case kCmdUserChangedFilesReport: return Report(ReportKind::kChangedFiles);
    case kCmdUserMigratedReport: return Report(ReportKind::kMigratedFiles);
    default: return 0;
  }
}

// Deletes through a CUserEnv made from the server environment, the organization and the user; on
// failure shows the error and returns 0.
int CSUserTI::Delete() {
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || organization == nullptr || organization->IsStale()) return 0;
  CUserEnv env(owner_->GetServerEnv(), organization->GetOrganization(), user_);
  if (!env.Delete()) {
    ShowError(CEnv::GetLastError());
    return 0;
  }
  organization->SyncChildren();  // this node leaves the tree here
  // The organization is invalidated after the sync so its list is redrawn without this user.
  organization->SetInvalid();
  InvokeRefresh();
  return 1;
}

// Shows the modify dialog; only OK re-reads the name and the row.
int CSUserTI::Properties() {
  CSOrganizationTI* organization = Organization();
  CUserEnv env(owner_->GetServerEnv(), organization->GetOrganization(), user_);
  CDlgUserModify dialog(owner_->GetServer(), user_, &env, CDlgUserModify::kProperties);
  if (dialog.DoModal() != IDOK) return 1;
  name_ = user_->GetName();
  rowRead_ = false;
  SetInvalid();
  SetRedraw();
  InvokeRefresh();
  return 1;
}

int CSUserTI::ClearPassword() {
  // Returns 1 even on failure, so the command counts as handled.
  if (!user_->ClearPassword()) {
    ShowError(SFCObject::GetLastError());
    return 1;
  }
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSUserTI::RestoreMigrated() {
  // The wait cursor lasts for the whole restore call.
  COstrelWaitCursor wait;
  if (!user_->RestoreMigratedFiles("")) ShowError(SFCObject::GetLastError());
  return 1;
}

int CSUserTI::GoToConfiguration() {
  CPluginNode* server = owner_->GetServerNode();
  if (server == nullptr) return 1;
  // The path joins the server node's id, the all-configurations caption and the user's
  // configuration name.
  NavigateTo(server->Id() + "/" + PluginString(kIdsAllConfigurations) + "/" + user_->GetConfig());
  return 1;
}

int CSUserTI::GoToBackupLogs() {
  CBackupLogTI* logs = BackupLogs();
  if (logs == nullptr) return 1;
  // The logs child is reached at this node's id plus the log node's name.
  NavigateTo(Id() + "/" + logs->GetName());
  return 1;
}

int CSUserTI::RestoreFiles() {
  CDlgUserRestore dialog(owner_->GetServer(), user_);
  dialog.DoModal();
  return 1;
}

int CSUserTI::ExportDatabase() {
  // The dialog starts from "Exports\" plus the user's name.
  CDlgUserExportCfg dialog(CDlgUserExportCfg::kExport, "Exports\\" + name_);
  if (dialog.DoModal() != IDOK) return 1;
  std::string title = "Export " + name_;
  // The progress callback is called once with the title before the export, then handed to
  // ExportDataBase for its progress.
  CDlgProgress::Callback(-2, title.data(), 0);
  if (!user_->ExportDataBase(dialog.GetPath(), CDlgProgress::Callback)) {
    ShowError(SFCObject::GetLastError());
  }
  return 1;
}

int CSUserTI::MoveUserData() {
  CDlgUserExportCfg dialog(CDlgUserExportCfg::kExport, "Users\\" + name_);
  if (dialog.DoModal() != IDOK) return 1;
  std::string title = "Move the data of " + name_;
  CDlgProgress::Callback(-2, title.data(), 0);
  if (!user_->MoveUserData(dialog.GetPath(), CDlgProgress::Callback)) {
    ShowError(SFCObject::GetLastError());
    return 1;
  }
  // Unlike export, success reloads the user and the row, so column 8 (data path) can show the new
  // folder.
  user_->Refresh(0);
  rowRead_ = false;
  SetInvalid();
  InvokeRefresh();
  return 1;
}

namespace {

// Which listed server a user moves to, and how its account is taken over.
class CMoveToServerDialog : public COstrelDialog {
 public:
  CMoveToServerDialog(std::string user, std::string from)
      : COstrelDialog(kDlgMoveToServer), user_(std::move(user)), from_(std::move(from)) {}

  // Lists every listed server but this host, matched by name without case; servers_ keeps the same
  // order as names, so a selected index maps to its entry.
  bool OnInitDialog() override {
    SetCaption("Move " + user_ + " to Another Server");
    std::vector<std::string> names;
    for (const ServerEntry& entry : ReadServerList()) {
      if (strcasecmp(entry.name.c_str(), from_.c_str()) == 0) continue;
      servers_.push_back(entry);
      names.push_back(entry.name + " (port " + std::to_string(entry.port) + ")");
    }
    SetItems(kCtlMoveTarget, names);
    // Selects the first server, or -1 when there is none.
    SetNumber(kCtlMoveTarget, names.empty() ? -1 : 0);
    SetNumber(kCtlMoveMode, 0);
    return true;
  }
  void OnOK() override {
    int chosen = GetNumber(kCtlMoveTarget, -1);
    // An out-of-range choice shows the message and leaves the dialog open.
    if (chosen < 0 || static_cast<size_t>(chosen) >= servers_.size()) {
      OstrelMessageBox("Choose the server the user moves to.", Caption(), MB_OK | MB_ICONERROR);
      return;
    }
    target = servers_[static_cast<size_t>(chosen)];
    mode = GetNumber(kCtlMoveMode, 0);
    EndDialog(IDOK);
  }

  // Public results, read by MoveToServer after IDOK.
  ServerEntry target;
  int mode = 0;

 private:
  std::string user_, from_;
  std::vector<ServerEntry> servers_;
};

}  // namespace

// Order matters: choose the target, log on there as an administrator and grant the move, and only
// then export the user with progress.
int CSUserTI::MoveToServer() {
  CMoveToServerDialog dialog(name_, owner_->GetHostName());
  if (dialog.DoModal() != IDOK) return 1;
  // The target takes the user only when one of its administrators granted the move:
  // the console logs on there and grants it.
  {
    std::string admin, password;
    // A cancelled login ends the command without a message.
    if (!AdminLoginFor(dialog.target.name, admin, password)) return 1;
    // target lives only inside this block, so it is destroyed before the export begins.
    SFCServer target;
    // Evaluated left to right: a failing connect skips login and grant, and one error from
    // GetLastError is shown.
    if (!target.Connect(dialog.target.name, static_cast<int>(dialog.target.port)) ||
        !target.Login(admin, password) || !target.GrantUserMove(name_, owner_->GetHostName())) {
      ShowError(SFCObject::GetLastError());
      return 1;
    }
  }
  std::string title = "Move " + name_ + " to " + dialog.target.name;
  CDlgProgress::Callback(-2, title.data(), 0);
  if (!user_->ExportUserToServer(dialog.target.name, static_cast<int>(dialog.target.port), dialog.mode,
                                 CDlgProgress::Callback)) {
    ShowError(SFCObject::GetLastError());
    return 1;
  }
  // This server keeps the user, inactive and marked moved.
  Reread();
  SetListUpdated();
  InvokeRefresh();
  return 1;
}

int CSUserTI::Report(ReportKind kind) {
  std::vector<std::string> nodes = {name_};
  // The report runs over the root organization with this user as its only node.
  RunNodeReport(owner_->GetRootOrganization(), kind, nodes, name_);
  return 1;
}

int CSUserTI::ItemSelected(COstrelTLItemList&) {
  Trace("CSUserTI::ItemSelected");
  SetRedraw();
  InvokeRefresh();
  return 1;
}

// Returns 0 without a user or when Bind fails; otherwise the view's template id.
int CSUserTI::GetCustomView() {
  if (user_ == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  CUserRestoreView& view = CUserRestoreView::Get();
  if (!view.Bind(this)) return 0;
  // Set only after a successful bind; it enables run and cancel and switches the page.
  restoreShown_ = true;
  SetRedraw();
  InvokeRefresh();
  return CUserRestoreView::kTemplate;
}

void CSUserTI::ShowFilesToRestore(const std::vector<std::vector<std::string>>& rows) {
  // Created on the first call with two columns; later calls replace only the rows.
  if (output_ == nullptr) {
    output_ = std::make_unique<COstrelOutputView>();
    output_->columns = {OstrelListColumn{"Last modified", 120}, OstrelListColumn{"Revision Date", 500}};
  }
  output_->rows = rows;
  SetOutputView(output_.get(), 0, "Files to restore", 0);
  ShowOutputView(1);
}

void CSUserTI::RestoreViewClosed() {
  // No-op when no view is shown; output_ is kept, emptied, for the next showing.
  if (!restoreShown_) return;
  restoreShown_ = false;
  if (output_ != nullptr) {
    output_->rows.clear();
    SetOutputView(nullptr, 0, "", 0);
  }
  SetRedraw();
  InvokeRefresh();
}

void CSUserTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  image = "node_user.gif";
  // While the restore view is bound, the page shows Restore and Cancel buttons that send the run
  // and cancel command ids.
  if (restoreShown_) {
    caption = "Test Restore User";
    comment = OstrelFormatString(
        "Press Restore if you have selected all files you want. Press Cancel to resign.<BR><BR><BR>"
        "<INPUT type=button value=Restore OnClick='window.external.ItemCommand(%d)'> <BR><BR> "
        "<INPUT type=button value='Cancel  ' OnClick='window.external.ItemCommand(%d)'>",
        kCmdRestoreRun, kCmdRestoreCancel);
    return;
  }
  caption = name_;
  // Each link's enabled state comes from InitMenuInfo, so the page disables the same commands the
  // menu does, such as clearing a password when the policy value is present.
  auto link = [this](int command, const char* tip, const char* text) {
    int enable = 0, check = 0;
    InitMenuInfo(command, enable, check, 0);
    return CommandLink(tip, command, text, enable != 0);
  };
  comment = link(kCmdProperties, "Show and change the user", "Properties") + "<BR>" +
            link(kCmdClearPassword, "Let the user log on without a password", "Clear password") +
            "<BR>" + link(kCmdGoToConfiguration, "Show the user's configuration",
                          "Go to the configuration") +
            "<BR><BR>" + link(kCmdRestoreView, "Choose backed-up files in a tree and restore them",
                              "Choose files to restore") +
            "<BR>" + link(kCmdRestoreFiles, "Restore backed-up files", "Restore files") +
            "<BR>" + link(kCmdRestoreMigrated, "Bring migrated files back", "Restore migrated files") +
            "<BR>" + link(kCmdExportDatabase, "Copy the user's data", "Export data") + "<BR>" +
            link(kCmdMoveUserData, "Move the user's data to another folder", "Move data") +
            "<BR>" + link(kCmdMoveToServer, "Move the user to another server", "Move to server") +
            "<BR><BR>" + link(kCmdUserReport, "Reports on this user", "Reports") + "<BR>" +
            link(kCmdGoToBackupLogs, "The logs of the user's backups", "Backup logs") +
            "<BR><BR>" + link(kCmdDelete, "Delete the user", "Delete");
}

void CSUserTI::OnEvent(int event) {
  if (event != kEventUserModified) return;
  if (!shown_) {
    refreshWanted_ = true;  // taken when the row is drawn
    return;
  }
  CSOrganizationTI* organization = Organization();
  // While the tree is busy the event is dropped entirely; refreshWanted_ is not set.
  if (organization != nullptr && organization->TreeBusy()) return;
  // Set just before Refresh, so Refresh reloads the user and clears rowRead_.
  refreshWanted_ = true;
  Refresh();
  SetInvalid();
  SetListUpdated();
  InvokeRefresh();
  Trace("AutoUpdate User: %s");
}
