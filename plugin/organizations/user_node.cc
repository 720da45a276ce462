#include "plugin/organizations/user_node.h"

#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"
#include "peers/console/dialogs/users/dlg_user_modify.h"
#include "peers/console/dialogs/users/dlg_user_restore.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "platform/registry.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/server_context.h"
#include "plugin/organizations/org_commands.h"
#include "plugin/organizations/organization_node.h"
#include "plugin/organizations/user_columns.h"

OSTREL_IMPLEMENT_DYNCREATE(CSUserTI);

using namespace qorvplugin;

namespace {

constexpr int kEventUserModified = 1;
constexpr const char* kAdminGuiKey = "SOFTWARE\\Quintaris\\Calvara Pelloric Admin Gui\\CurrentVersion";

}  // namespace

void CSUserTI::Trace(const char* format) {
  std::string text = OstrelFormatString(format, name_.c_str());
  OstrelPluginTrace(Settings().id, this, __FILE__, __LINE__, 4, text.c_str());
}

CSOrganizationTI* CSUserTI::Organization() const {
  return dynamic_cast<CSOrganizationTI*>(GetParent());
}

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
  row_.assign(12, "");
  for (int column = 2; column <= 11; ++column) row_[column] = UserColumnText(*user_, column);
  icon_ = IconIndex(UserIconFile(*user_));
  rowRead_ = true;
}

int CSUserTI::LoadChildren() { return 1; }

int CSUserTI::GetIcon() {
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || (organization != nullptr && organization->TreeBusy())) {
    return IconIndex("Unit_user.ico");
  }
  ReadRow();
  return icon_;
}

int CSUserTI::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  // A row drawn for the first time takes an update that came while it was not shown.
  if (!shown_) {
    shown_ = true;
    Refresh();
  }
  int icon = GetIcon();
  CSOrganizationTI* organization = Organization();
  bool busy = user_ == nullptr || (organization != nullptr && organization->TreeBusy());
  std::string text;
  if (column == 1) {
    text = name_;
  } else if (!busy && column >= 2 && column <= 11) {
    ReadRow();
    text = row_[static_cast<size_t>(column)];
  }
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

int CSUserTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                          std::vector<int>& formats, std::vector<int>& ids) {
  CSOrganizationTI* organization = Organization();
  return organization != nullptr ? organization->ListColumns(names, widths, formats, ids) : 0;
}

void CSUserTI::ShowError(const std::string& text) {
  OstrelMessageBox(text, name_, MB_OK | MB_ICONERROR);
}

int CSUserTI::EndEdit(const std::string& newName) {
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || (organization != nullptr && organization->IsStale())) return 0;
  if (newName == user_->GetName()) return 0;
  if (!user_->SetName(newName, 0)) {
    ShowError(SFCObject::GetLastError());
    return 0;
  }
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

int CSUserTI::CanDrop(COstrelTLItemList& items, int) {
  if (items.empty()) return 0;
  for (COstrelTreeListItem* item : items) {
    if (OstrelClassName(*item) != kUserConfigurationClass) return 0;
  }
  return 1;
}

int CSUserTI::Drop(COstrelTLItemList& items, int) {
  int done = 0;
  for (COstrelTreeListItem* item : items) {
    auto* configuration = dynamic_cast<CPluginNode*>(item);
    if (configuration == nullptr || OstrelClassName(*item) != kUserConfigurationClass) continue;
    IServerContext* from = configuration->GetOwner();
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
    default:
      break;
  }
  return 1;
}

int CSUserTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command == kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || organization == nullptr || organization->IsStale()) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdDelete:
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
    case kCmdRestoreFiles: return RestoreFiles();
    case kCmdExportDatabase: return ExportDatabase();
    case kCmdMoveUserData: return MoveUserData();
    default: return 0;
  }
}

int CSUserTI::Delete() {
  CSOrganizationTI* organization = Organization();
  if (user_ == nullptr || organization == nullptr || organization->IsStale()) return 0;
  CUserEnv env(owner_->GetServerEnv(), organization->GetOrganization(), user_);
  if (!env.Delete()) {
    ShowError(CEnv::GetLastError());
    return 0;
  }
  organization->SyncChildren();  // this node leaves the tree here
  organization->SetInvalid();
  InvokeRefresh();
  return 1;
}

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
  if (!user_->ClearPassword()) {
    ShowError(SFCObject::GetLastError());
    return 1;
  }
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSUserTI::RestoreMigrated() {
  COstrelWaitCursor wait;
  if (!user_->RestoreMigratedFiles("")) ShowError(SFCObject::GetLastError());
  return 1;
}

int CSUserTI::GoToConfiguration() {
  CPluginNode* server = owner_->GetServerNode();
  if (server == nullptr) return 1;
  NavigateTo(server->Id() + "/" + PluginString(kIdsAllConfigurations) + "/" + user_->GetConfig());
  return 1;
}

int CSUserTI::RestoreFiles() {
  CDlgUserRestore dialog(owner_->GetServer(), user_);
  dialog.DoModal();
  return 1;
}

int CSUserTI::ExportDatabase() {
  CDlgUserExportCfg dialog(CDlgUserExportCfg::kExport, "Exports\\" + name_);
  if (dialog.DoModal() != IDOK) return 1;
  std::string title = "Export " + name_;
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
  user_->Refresh(0);
  rowRead_ = false;
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSUserTI::ItemSelected(COstrelTLItemList&) {
  Trace("CSUserTI::ItemSelected");
  SetRedraw();
  InvokeRefresh();
  return 1;
}

void CSUserTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_user.gif";
  auto link = [this](int command, const char* tip, const char* text) {
    int enable = 0, check = 0;
    InitMenuInfo(command, enable, check, 0);
    return CommandLink(tip, command, text, enable != 0);
  };
  comment = link(kCmdProperties, "Show and change the user", "Properties") + "<BR>" +
            link(kCmdClearPassword, "Let the user log on without a password", "Clear password") +
            "<BR>" + link(kCmdGoToConfiguration, "Show the user's configuration",
                          "Go to the configuration") +
            "<BR><BR>" + link(kCmdRestoreFiles, "Restore backed-up files", "Restore files") +
            "<BR>" + link(kCmdRestoreMigrated, "Bring migrated files back", "Restore migrated files") +
            "<BR>" + link(kCmdExportDatabase, "Copy the user's data", "Export data") + "<BR>" +
            link(kCmdMoveUserData, "Move the user's data to another folder", "Move data") +
            "<BR><BR>" + link(kCmdDelete, "Delete the user", "Delete");
}

void CSUserTI::OnEvent(int event) {
  if (event != kEventUserModified) return;
  if (!shown_) {
    refreshWanted_ = true;  // taken when the row is drawn
    return;
  }
  CSOrganizationTI* organization = Organization();
  if (organization != nullptr && organization->TreeBusy()) return;
  refreshWanted_ = true;
  Refresh();
  SetInvalid();
  SetListUpdated();
  InvokeRefresh();
  Trace("AutoUpdate User: %s");
}
