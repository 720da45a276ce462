/*
 * Builds the tree below a server's configurations. The all-configurations node makes one
 * CUserConfigurationTI per configuration the server lists, creates new ones through the
 * configuration dialog and resets the default to the unassigned configuration. Each configuration
 * node, once attached, reads its configuration and backup sets again when it loads children. It
 * then adds the backup sets, preferences and option nodes by class name, and the asset-tracking
 * and schedule nodes directly, lending them the CUserConfigurationEnv it owns. It also deletes,
 * sets the default and copies to other servers; the server comes from the node's owner, and
 * commands push the plug-in's resources first.
 */
#include "plugin/configurations/configuration_nodes.h"

#include "peers/console/dialogs/configurations/asset_tracking_dialog.h"
#include "peers/console/dialogs/configurations/configuration_dialog.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/backupsets/copy_to_servers.h"
#include "plugin/framework/folder_node.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/report_node.h"
#include "plugin/framework/server_context.h"
#include "plugin/schedules/schedule_nodes.h"
#include "plugin/serverlist/new_server_sheet.h"

// Registers each class under its own name so it can be made from that string.
OSTREL_IMPLEMENT_DYNCREATE(CUserConfigurationEnumTI);
OSTREL_IMPLEMENT_DYNCREATE(CUserConfigurationTI);
OSTREL_IMPLEMENT_DYNCREATE(CSAssetMgtTI);

namespace {

void ShowErrorBox(const std::string& text, const std::string& caption) {
  OstrelMessageBox(text, caption, MB_OK | MB_ICONERROR);
}

std::string CommonCaption() { return PluginString(kIdsCommonCaption); }

}  // namespace

// ---- All Configurations.

int CUserConfigurationEnumTI::TreeMenuInfo(OstrelMenu& menu) {
  // 1 when the menu resource loads, 0 otherwise.
  return LoadNodeMenu(*this, kMenuAllConfigurations, menu) ? 1 : 0;
}

int CUserConfigurationEnumTI::LoadChildren() {
  SFCServer* server = ServerOf(*this);
  // Without a server there are no children, but the load still counts as done.
  if (server == nullptr) return 1;
  if (!AddItemNodes<CUserConfigurationTI>(*this, *server->GetUserConfigurations())) {
    ShowError(SFCObject::GetLastError());
  }
  return 1;
}

int CUserConfigurationEnumTI::Refresh() {
  // The children are rebuilt on their next load, so the configurations are read again from the
  // server.
  MarkChildrenForRebuild(*this);
  return 1;
}

int CUserConfigurationEnumTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdNew || command == kCmdNewConfiguration || command == kCmdClearDefault) {
    // These commands need a server, so they are greyed out without one.
    enable = ServerOf(*this) != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CUserConfigurationEnumTI::Command(COstrelTLItemList& selection, int command, int extra,
                                      void* data) {
  // Pushes the plug-in's resources for the strings and dialogs this command loads.
  OstrelResourceStack resources(GetResourceHandle());
  SFCServer* server = ServerOf(*this);
  if (server != nullptr && (command == kCmdNew || command == kCmdNewConfiguration)) {
    NewConfiguration();
    return 1;
  }
  if (server != nullptr && command == kCmdClearDefault) {
    SFCUserConfigurations* list = server->GetUserConfigurations();
    // Clearing the default makes the unassigned configuration the default.
    if (!list->SetDefault(SFCUserConfigurations::GetNameOfUnassignedConfig())) {
      ShowError(SFCObject::GetLastError());
    }
    // The configurations stay as they are (their nodes and what is open below them);
    // only the lines are drawn again.
    SetListUpdated();
    InvokeRefresh();
    return 1;
  }
  return CPluginNode::Command(selection, command, extra, data);
}

void CUserConfigurationEnumTI::NewConfiguration() {
  SFCServer* server = ServerOf(*this);
  // Starts with an empty name, then takes the default new name so the dialog opens with it.
  auto config = std::make_unique<SFCUserConfiguration>(server->GetConid(), "");
  config->SetName(PluginString(kIdsNewConfigurationName));
  CDlgUsrConfigurationModify dialog(config.get(), GetOwner()->GetServerEnv(), 1);
  if (dialog.DoModal() != IDOK) return;
  const std::string name = config->GetName();
  // Refused here, before the server sees them.
  if (name.find_first_of(kForbiddenNameCharacters) != std::string::npos) {
    ShowError(PluginString(kIdsBadConfigurationName));
    return;
  }
  SFCUserConfigurations* list = server->GetUserConfigurations();
  if (list->Find(name) != nullptr) {  // compared exactly: letter case counts
    ShowError(PluginString(kIdsDuplicateConfiguration));
    return;
  }
  // Kept because config gives up ownership below.
  SFCUserConfiguration* added = config.get();
  // On failure config still owns the object and frees it on return.
  if (!list->Add(added)) {
    ShowError(SFCObject::GetLastError());
    return;
  }
  config.release();  // the list owns it now
  // The server's data is read into the new object and saved; a failure is shown, but the list is
  // still read again.
  if (!added->Refresh() || !added->Save()) {
    ShowError(SFCObject::GetLastError());
  }
  Refresh();  // an unsaved configuration leaves the list when it is read again
  InvokeRefresh();
}

void CUserConfigurationEnumTI::ShowError(const std::string& text) {
  ShowErrorBox(text, CommonCaption());
}

void CUserConfigurationEnumTI::GetPageData(std::string& caption, std::string& image,
                                           std::string& comment) {
  caption = name_;
  image = "node_all_configurations.gif";
  // The new-configuration link is active only when there is a server.
  comment = PluginString(kIdsAllConfigurationsComment) + "<BR><BR>" +
            CommandLink(PluginString(kIdsNewConfigurationLink), kCmdNewConfiguration,
                        PluginString(kIdsNewConfigurationLink), ServerOf(*this) != nullptr);
}

// ---- A configuration.

CUserConfigurationTI::CUserConfigurationTI() = default;
CUserConfigurationTI::~CUserConfigurationTI() = default;

void CUserConfigurationTI::Attach(SFCUserConfiguration* configuration) {
  configuration_ = configuration;
  // A null configuration or an empty name gives the fixed placeholder name.
  name_ = configuration != nullptr && !configuration->GetName().empty()
              ? configuration->GetName()
              : "<configuration name unknown>";
  CServerEnv* serverEnv = GetOwner() != nullptr ? GetOwner()->GetServerEnv() : nullptr;
  // A new environment is made on each attach, with a null server environment when there is no
  // owner.
  env_ = std::make_unique<CUserConfigurationEnv>(serverEnv, configuration);
}

int CUserConfigurationTI::LoadChildren() {
  if (configuration_ == nullptr) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  // Both are read again before any child is made; on failure the error box takes the
  // configuration's name as its caption and no children are added.
  if (!configuration_->Refresh() || !configuration_->GetBackupSets()->Refresh()) {
    ShowErrorBox(SFCObject::GetLastError(), name_);
    return 1;
  }
  // The parts kept in other folders of the plug-in are made by class name, so a part
  // not built in shows as a plain folder of that name.
  auto addByClass = [this](const char* className, int captionId) {
    std::unique_ptr<CPluginNode> child = CreatePluginNodeOrFolder(className);
    const std::string caption = PluginString(captionId);
    // The child gets the same owner, so it works against the same server.
    child->SetName(caption);
    child->SetOwner(GetOwner());
    AddChild(std::move(child))->Initialize(this, caption);
  };
  addByClass("CAllBackupSetEnumTI", kIdsBackupSetsCaption);
  addByClass("CClntConnectionPreferencesTI", kIdsConnectionPreferencesCaption);
  addByClass("CSBackupOptionsTI", kIdsBackupOptionsCaption);
  addByClass("CSRestoreOptionsTI", kIdsRestoreOptionsCaption);
  // These two are built here so they can be attached to the configuration's tracker and schedules
  // and to env_, which stays owned by this node.
  auto assets = std::make_unique<CSAssetMgtTI>();
  assets->SetName(PluginString(kIdsAssetTracking));
  assets->SetOwner(GetOwner());
  assets->Attach(configuration_->GetAssetTracker(), env_.get());
  AddChild(std::move(assets));
  auto schedules = std::make_unique<CSSchedulingTI>();
  schedules->SetName(PluginString(kIdsSchedulesCaption));
  schedules->SetOwner(GetOwner());
  schedules->Attach(configuration_->GetSchedules(), env_.get());
  AddChild(std::move(schedules));
  // The automatic update node is added only when tools are supported.
  if (CEnv::SupportTools() == 1) addByClass("CAutoSWUpdateConTI", kIdsAutoUpdateCaption);
  return 1;
}

int CUserConfigurationTI::TreeMenuInfo(OstrelMenu& menu) {
  return LoadNodeMenu(*this, kMenuConfiguration, menu) ? 1 : 0;
}

int CUserConfigurationTI::Refresh() {
  MarkChildrenForRebuild(*this);
  return 1;
}

int CUserConfigurationTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdDelete || command == kCmdSetDefault || command == kCmdCopyConfiguration) {
    // Enabled only for an attached configuration.
    enable = configuration_ != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CUserConfigurationTI::Command(COstrelTLItemList& selection, int command, int extra,
                                  void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  // An unattached node passes every command to the base.
  if (configuration_ == nullptr) return CPluginNode::Command(selection, command, extra, data);
  if (command == kCmdDelete) {
    // Only a successful delete marks the node deleted; the command goes on to the rest of the
    // selection either way.
    if (Delete()) {
      SetDeleted();
      InvokeRefresh();
    }
    PassOnToSelection(selection, command, extra, data);
    return 1;
  }
  if (command == kCmdSetDefault) {
    if (!env_->SetDefault(configuration_->GetName())) {
      ShowErrorBox(SFCObject::GetLastError(), CommonCaption());
    }
    // The parent's list is marked updated so its lines are drawn again.
    if (GetParent() != nullptr) GetParent()->SetListUpdated();
    InvokeRefresh();
    return 1;
  }
  if (command == kCmdCopyConfiguration) {
    CopyToServers();
    return 1;
  }
  return CPluginNode::Command(selection, command, extra, data);
}

void CUserConfigurationTI::CopyToServers() {
  if (GetOwner() == nullptr) return;
  // The lambda captures the configuration pointer, not the node. The two options combine into one
  // value: the first alone gives 1, the second alone 2, both 3.
  SFCUserConfiguration* configuration = configuration_;
  CopyToOtherServers(CPSNewServer::kCopyConfiguration, GetOwner()->GetHostName(),
                     [configuration](const ServerEntry& target, bool option1, bool option2) {
                       return configuration->CopyConfigToServer(
                           target.name, static_cast<int>(target.port),
                           (option1 ? 1 : 0) + 2 * (option2 ? 1 : 0));
                     });
}

bool CUserConfigurationTI::Delete() {
  SFCBackupSets* sets = configuration_->GetBackupSets();
  SFCAllBackupSets* all = env_->GetAllBackupSets();
  // Without the list of all backup sets there is nothing to move the sets with, and a fixed
  // message is shown.
  if (!sets->Refresh() || all == nullptr) {
    ShowErrorBox(all == nullptr ? "Not connected to the server" : SFCObject::GetLastError(),
                 CommonCaption());
    return false;
  }
  // The sets go to the unassigned configuration first, so that none is lost with it.
  const std::string unassigned = SFCUserConfigurations::GetNameOfUnassignedConfig();
  for (int i = sets->GetCount() - 1; i >= 0; --i) {
    // Each set moves by name from this configuration to the unassigned one; the first failure
    // reads the sets again and keeps the configuration.
    if (all->Move(sets->GetItemAt(i)->GetName(), configuration_->GetName(), unassigned) != 1) {
      ShowErrorBox(SFCObject::GetLastError(), CommonCaption());
      sets->Refresh();
      return false;
    }
  }
  sets->Refresh();
  // Reached only after every set has moved.
  if (!env_->Delete(configuration_->GetName())) {
    ShowErrorBox(SFCObject::GetLastError(), CommonCaption());
    return false;
  }
  return true;
}

int CUserConfigurationTI::EndEdit(const std::string& newName) {
  name_ = newName;
  if (configuration_ != nullptr) configuration_->SetName(newName);
  return 1;
}

void CUserConfigurationTI::GetPageData(std::string& caption, std::string& image,
                                       std::string& comment) {
  caption = name_;
  image = "node_configuration.gif";
  comment = PluginString(kIdsConfigurationComment);
}

// ---- Asset tracking.

void CSAssetMgtTI::Attach(SFCAssetTracker* tracker, CUserConfigurationEnv* env) {
  tracker_ = tracker;
  env_ = env;
}

int CSAssetMgtTI::LoadChildren() {
  // Without a tracker no rows are made.
  if (tracker_ == nullptr) return 1;
  auto hardware = CPropertyDisp::Flag(PluginString(kIdsCollectHardware),
                                      tracker_->GetCollectHardwareInfoEnabled());
  auto software = CPropertyDisp::Flag(PluginString(kIdsCollectSoftware),
                                      tracker_->GetCollectSoftwareInfoEnabled());
  // Kept before the move so Command can update the rows; the tree owns them.
  hardware_ = hardware.get();
  software_ = software.get();
  AddChild(std::move(hardware));
  AddChild(std::move(software));
  return 1;
}

int CSAssetMgtTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                              std::vector<int>& formats, std::vector<int>& ids) {
  names = {PluginString(kIdsSettingColumn), PluginString(kIdsValueColumn)};
  widths = {300, 200};
  formats = {0, 0};
  ids = {1, 2};
  return 2;
}

int CSAssetMgtTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdProperties) {
    // Properties needs a tracker.
    enable = tracker_ != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CSAssetMgtTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdProperties || tracker_ == nullptr) {
    return CPluginNode::Command(selection, command, extra, data);
  }
  OstrelResourceStack resources(GetResourceHandle());
  CDlgUsrConfigOptionAssetTrackModify dialog(tracker_, env_, name_);
  // After the dialog both rows are set from the tracker again, whatever the user pressed, and the
  // list is redrawn.
  dialog.show(1);
  if (hardware_ != nullptr) hardware_->SetValue(FlagText(tracker_->GetCollectHardwareInfoEnabled()));
  if (software_ != nullptr) software_->SetValue(FlagText(tracker_->GetCollectSoftwareInfoEnabled()));
  SetRedraw();
  SetListUpdated();
  InvokeRefresh();
  return 1;
}

int CSAssetMgtTI::GetHtmlViewInfo(htmlViewInfo*& info, int kind) {
  CPluginNode::GetHtmlViewInfo(info, kind);
  // The tutorial page keeps the base's info; otherwise the leaf page lists three values, among
  // them track-all-files, which has no row.
  if (kind == kTutorialPage || tracker_ == nullptr) return 1;
  page_.page = Settings().installFolder + "/html/leaf.htm";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {PluginString(kIdsCollectHardware), FlagText(tracker_->GetCollectHardwareInfoEnabled())},
      {PluginString(kIdsCollectSoftware), FlagText(tracker_->GetCollectSoftwareInfoEnabled())},
      {PluginString(kIdsTrackAllFiles), FlagText(tracker_->GetTrackAllFilesEnabled())}};
  for (std::string& line : LeafLines(rows)) page_.lines.push_back(std::move(line));
  return 1;
}

void CSAssetMgtTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_asset_tracking.gif";
  // The page has no comment text.
  comment.clear();
}
