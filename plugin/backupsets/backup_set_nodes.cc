/*
 * Console tree nodes for backup sets: a folder node, two kinds of set node built on
 * CBackupSetNode, and CUserBackupDeclDisp lines that show a set's file selection. The folder works
 * in one of two modes. When a configuration context is found above it, it lists and edits that
 * configuration's sets; otherwise it lists the server's full set of sets read-only. It checks the
 * mode again through Configuration() on every call. Moving sets by paste or drop goes through the
 * server's SFCAllBackupSets::Move, then rebuilds the folders the sets left and this folder. Set
 * nodes take their columns, child lines and HTML page from the attached SFCBackupSet, which may be
 * null.
 */
#include "plugin/backupsets/backup_set_nodes.h"

#include <algorithm>
#include <memory>

#include "peers/console/dialogs/configurations/backupset_dialog.h"
#include "peers/console/dialogs/configurations/backupsets_assign_dialog.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/backupsets/copy_to_servers.h"
#include "plugin/clientprefs/configuration_context.h"
#include "plugin/configurations/configuration_nodes.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/server_context.h"
#include "plugin/schedules/schedule_nodes.h"
#include "plugin/serverlist/new_server_sheet.h"

OSTREL_IMPLEMENT_DYNCREATE(CAllBackupSetEnumTI);
OSTREL_IMPLEMENT_DYNCREATE(CUserBackupSetTI);
OSTREL_IMPLEMENT_DYNCREATE(CAllBackupSetTI);

namespace {

// Texts, menus and clipboard formats of this part.
enum : int {
  kIdsUnknownSetName = 23400,
  kIdsMoveQuestion = 23401,
  kIdsAllBackupSetsComment = 23402,
  kIdsSetsFolderComment = 23403,
  kIdsNewBackupSetName = 23404,
  kIdsNewBackupSetLink = 23405,
  kIdsGoToConfigurationLink = 23406,
  kIdsOtherServerDrop = 23407,
  kIdsIncluded = 23408,
  kIdsExcluded = 23409,
  kIdsSubfolders = 23410,
  kIdsColumnFirst = 23411,      // eight list columns of a folder: 23411 to 23418
  kIdsSelectionColumnFirst = 23424,  // three of a set: 23424 to 23426
  kIdsScheduleTypeFirst = 23430,     // seven schedule types: 23430 to 23436
  kIdsMethodFirst = 23437,           // three backup methods: 23437 to 23439
  kMenuSetsFolder = 23450,
  kMenuAllSetsFolder = 23451,
  kMenuUserSet = 23452,
  kMenuAllSet = 23453,
  kClipUserBackupSet = 23401,
  kClipAllBackupSet = 23402,
};

// The commands of schedule types 0 to 6.
constexpr int kScheduleCommands[7] = {41104, 41097, 41099, 41100, 41101, 41102, 41103};

void ShowError(const std::string& text) {
  OstrelMessageBox(text, PluginString(kIdsCommonCaption), MB_OK | MB_ICONERROR);
}

// An index outside the range is shown as the number itself. For example, method 5 with count 3
// shows "5".
std::string IndexedText(int first, int count, int index) {
  return index >= 0 && index < count ? PluginString(first + index) : std::to_string(index);
}

std::string ScheduleTypeText(int type) { return IndexedText(kIdsScheduleTypeFirst, 7, type); }

const std::string& Unassigned() {
  // The name is read once, on first use, and shared by all nodes.
  static const std::string name = SFCUserConfigurations::GetNameOfUnassignedConfig();
  return name;
}

}  // namespace

int ScheduleTypeCommand(int type) { return type >= 0 && type < 7 ? kScheduleCommands[type] : 0; }

// Returns -1 for any command that is not a schedule command; InitMenuInfo and RunOne use this to
// test for one.
int ScheduleTypeOfCommand(int command) {
  for (int type = 0; type < 7; ++type) {
    if (kScheduleCommands[type] == command) return type;
  }
  return -1;
}

// ---- The folders.

SFCUserConfiguration* CAllBackupSetEnumTI::Configuration() {
  // A null result means no configuration context is above this folder, so the folder shows every
  // set of the server; every mode check in this class goes through here.
  IConfigurationContext* context = FindConfigurationContext(this);
  return context != nullptr ? context->GetConfiguration() : nullptr;
}

int CAllBackupSetEnumTI::TreeMenuInfo(OstrelMenu& menu) {
  return LoadNodeMenu(*this, Configuration() != nullptr ? kMenuSetsFolder : kMenuAllSetsFolder, menu)
             ? 1 : 0;
}

int CAllBackupSetEnumTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                     std::vector<int>& formats, std::vector<int>& ids) {
  names.clear();
  for (int i = 0; i < 8; ++i) names.push_back(PluginString(kIdsColumnFirst + i));
  widths = {140, 110, 125, 115, 125, 155, 110, 130};
  formats.assign(8, 0);
  ids = {1, 2, 3, 4, 5, 6, 7, 8};
  return 8;
}

int CAllBackupSetEnumTI::LoadChildren() {
  // The resource stack stays active for the rest of the function, so PluginString and the error
  // text use this plug-in's resources.
  OstrelResourceStack resources(GetResourceHandle());
  SFCServer* server = ServerOf(*this);
  if (server == nullptr) return 1;
  if (SFCUserConfiguration* configuration = Configuration()) {
    // Under a configuration, the children are user-set nodes from that configuration's collection.
    // Otherwise, after this branch, they are all-set nodes from the server's collection. A load
    // failure is shown, but the call still reports success.
    if (!AddItemNodes<CUserBackupSetTI>(*this, *configuration->GetBackupSets())) {
      ShowError(SFCObject::GetLastError());
    }
    return 1;
  }
  if (!AddItemNodes<CAllBackupSetTI>(*this, *server->GetAllBackupSets())) {
    ShowError(SFCObject::GetLastError());
  }
  return 1;
}

int CAllBackupSetEnumTI::Refresh() {
  // Only marks the children for rebuild; RebuildAndRefresh also asks for a redraw and a refresh.
  MarkChildrenForRebuild(*this);
  return 1;
}

void CAllBackupSetEnumTI::RebuildAndRefresh() {
  Refresh();
  SetRedraw();
  InvokeRefresh();
}

int CAllBackupSetEnumTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  const bool underConfiguration = Configuration() != nullptr;
  // New and Assign are offered only under a configuration; the whole-server list has nowhere to
  // put a set.
  if (command == kCmdNew || command == kCmdAssignBackupSets) {
    enable = underConfiguration ? 1 : 0;
    check = 0;
    return 1;
  }
  if (command == kCmdPaste) {
    // Paste is enabled when either set format is on the clipboard.
    enable = underConfiguration && (CheckItemsOnClipboard(0, kClipUserBackupSet, nullptr) ||
                                    CheckItemsOnClipboard(0, kClipAllBackupSet, nullptr))
                 ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CAllBackupSetEnumTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  SFCUserConfiguration* configuration = Configuration();
  if (configuration == nullptr) return CPluginNode::Command(selection, command, extra, data);
  switch (command) {
    case kCmdNew:
      NewBackupSet();
      return 1;
    case kCmdPaste: {
      // Asked before the clipboard is read: taking cut items off it empties it.
      if (!AskToMove()) return 1;
      COstrelTLItemList items;
      int operation = 0;
      bool fromUnassigned = false;
      // The user-set format is tried first. When nothing is read, the all-sets format is tried,
      // and those sets are treated as leaving the unassigned configuration.
      if (GetItemsFromClipboard(items, operation, nullptr, kClipUserBackupSet) == 0) {
        GetItemsFromClipboard(items, operation, nullptr, kClipAllBackupSet);
        fromUnassigned = true;
      }
      if (!items.empty()) MoveHere(items, fromUnassigned);
      return 1;
    }
    case kCmdAssignBackupSets: {
      IConfigurationContext* context = FindConfigurationContext(this);
      // The context is not null here, because Configuration() returned non-null through the same
      // lookup.
      CDlgUserConfigurationModifyBackupSets dialog(configuration, context->GetConfigurationEnv());
      if (dialog.DoModal() == IDOK) RebuildAndRefresh();
      return 1;
    }
    default:
      return CPluginNode::Command(selection, command, extra, data);
  }
}

void CAllBackupSetEnumTI::NewBackupSet() {
  SFCUserConfiguration* configuration = Configuration();
  SFCServer* server = ServerOf(*this);
  // The new set gets the default name and this configuration's collection. The unique_ptr frees it
  // if the dialog is cancelled or Add refuses it.
  auto set = std::make_unique<SFCBackupSet>(server->GetConid(), PluginString(kIdsNewBackupSetName),
                                            configuration->GetBackupSets());
  set->SetGotData(1);
  CDlgBackupsetModify dialog(set.get(), GetOwner()->GetServerEnv(), 1);
  if (dialog.DoModal() != IDOK) return;
  // The raw pointer is kept because, after release, the unique_ptr no longer names the set.
  SFCBackupSet* added = set.get();
  if (!configuration->GetBackupSets()->Add(added)) {  // a blank or duplicate name
    ShowError(SFCObject::GetLastError());
    return;
  }
  set.release();  // the collection owns it now
  // If the save fails, the set stays in the collection and the list is still rebuilt.
  if (!added->Save()) ShowError(SFCObject::GetLastError());
  RebuildAndRefresh();
}

int CAllBackupSetEnumTI::CanDrop(COstrelTLItemList& items, int) {
  // A drop is accepted only under a configuration, and only for a non-empty list of set nodes.
  if (Configuration() == nullptr || items.empty()) return 0;
  for (COstrelTreeListItem* item : items) {
    if (dynamic_cast<CBackupSetNode*>(item) == nullptr) return 0;
  }
  return 1;
}

int CAllBackupSetEnumTI::Drop(COstrelTLItemList& items, int) {
  if (!CanDrop(items, 0)) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  // Sets of another server cannot be moved by this server: say so rather than move a
  // set of that name here.
  for (COstrelTreeListItem* item : items) {
    auto* node = static_cast<CBackupSetNode*>(item);
    // Owners are compared by host name; a missing owner on either side counts as another server.
    if (node->GetOwner() == nullptr || GetOwner() == nullptr ||
        node->GetOwner()->GetHostName() != GetOwner()->GetHostName()) {
      ShowError(PluginString(kIdsOtherServerDrop));
      return 0;
    }
  }
  if (!AskToMove()) return 0;
  // The kind of the first item decides the source for the whole list: sets dragged from the
  // whole-server list are moved out of the unassigned configuration.
  MoveHere(items, dynamic_cast<CAllBackupSetTI*>(items.front()) != nullptr);
  return 1;
}

bool CAllBackupSetEnumTI::AskToMove() {
  return OstrelMessageBox(PluginString(kIdsMoveQuestion), PluginString(kIdsCommonCaption),
                          MB_YESNO | MB_ICONWARNING) == IDYES;
}

void CAllBackupSetEnumTI::MoveHere(COstrelTLItemList& items, bool fromUnassigned) {
  SFCServer* server = ServerOf(*this);
  SFCAllBackupSets* all = server->GetAllBackupSets();
  // Both callers have already checked that Configuration() is not null.
  const std::string to = Configuration()->GetName();
  // The folders the sets leave are read again afterwards (their nodes go then).
  std::vector<CPluginNode*> sources;
  for (COstrelTreeListItem* item : items) {
    auto* node = dynamic_cast<CBackupSetNode*>(item);
    if (node == nullptr || node->GetBackupSet() == nullptr) continue;
    const std::string from = fromUnassigned ? Unassigned() : node->ConfigurationName();
    // A set already in the target configuration is skipped, with no move and no error.
    if (from == to) continue;
    // The first failed move ends the loop. Earlier moves stay done, and the folders gathered so
    // far are still rebuilt.
    if (all->Move(node->GetBackupSet()->GetName(), from, to) != 1) {
      ShowError(SFCObject::GetLastError());
      break;
    }
    // This folder is left out because RebuildAndRefresh rebuilds it at the end; the find keeps
    // each source folder only once.
    if (auto* folder = dynamic_cast<CPluginNode*>(node->GetParent());
        folder != nullptr && folder != this &&
        std::find(sources.begin(), sources.end(), folder) == sources.end()) {
      sources.push_back(folder);
    }
  }
  for (CPluginNode* folder : sources) {
    folder->Refresh();
    folder->SetRedraw();
  }
  RebuildAndRefresh();
}

void CAllBackupSetEnumTI::GetPageData(std::string& caption, std::string& image,
                                      std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  if (Configuration() == nullptr) {
    image = "node_all_backup_sets.gif";
    comment = PluginString(kIdsAllBackupSetsComment);
    return;
  }
  image = "node_all_backup_sets.gif";
  // Under a configuration, the page comment also gets a link that runs kCmdNew.
  comment = PluginString(kIdsSetsFolderComment) + "<BR><BR>" +
            CommandLink(PluginString(kIdsNewBackupSetLink), kCmdNew,
                        PluginString(kIdsNewBackupSetLink), true);
}

// ---- What both set nodes share.

int CBackupSetNode::GetIcon() { return IconIndex("Backup1.ico"); }

void CBackupSetNode::Attach(SFCBackupSet* set) {
  set_ = set;
  // A null set or an empty name shows the placeholder text instead.
  name_ = set != nullptr && !set->GetName().empty() ? set->GetName() : PluginString(kIdsUnknownSetName);
}

std::string CBackupSetNode::ConfigurationName() const {
  SFCUserConfiguration* configuration = set_ != nullptr ? set_->GetParentConfig() : nullptr;
  // A set with no parent configuration reports the unassigned configuration's name.
  return configuration != nullptr ? configuration->GetName() : Unassigned();
}

int CBackupSetNode::EndEdit(const std::string& newName) {
  name_ = newName;
  if (set_ != nullptr) set_->SetName(newName);
  return 1;
}

int CBackupSetNode::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                std::vector<int>& formats, std::vector<int>& ids) {
  names.clear();
  for (int i = 0; i < 3; ++i) names.push_back(PluginString(kIdsSelectionColumnFirst + i));
  widths = {320, 200, 160};
  formats.assign(3, 0);
  ids = {1, 2, 3};
  return 3;
}

int CBackupSetNode::GetListViewInfo(treeListViewInfo*& info, int column, int flag) {
  // Column 1 and a null set are left to the base class; columns 2 to 8 line up with the folder's
  // eight column ids.
  if (column <= 1 || set_ == nullptr) return CPluginNode::GetListViewInfo(info, column, flag);
  OstrelResourceStack resources(GetResourceHandle());
  switch (column) {
    case 2: cellText_ = ScheduleTypeText(set_->GetSchedule()); break;
    case 3: cellText_ = IndexedText(kIdsMethodFirst, 3, set_->GetDefaultBackupMethod()); break;
    case 4: cellText_ = std::to_string(set_->GetLocalRevisionLimit()); break;
    case 5: cellText_ = std::to_string(set_->GetServerRevisions()); break;
    case 6: cellText_ = std::to_string(set_->GetRetainDeletedFiles()); break;
    case 7: cellText_ = std::to_string(set_->GetGracePeriod()); break;
    case 8: cellText_ = ConfigurationName(); break;
    default: cellText_.clear();
  }
  // info points at the member cell_, whose text is the member cellText_, so it stays valid until
  // the next call overwrites it.
  cell_ = treeListViewInfo{GetIcon(), GetIcon(), cellText_, 0};
  info = &cell_;
  return 1;
}

int CBackupSetNode::LoadChildren() {
  if (set_ == nullptr) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  // The schedule is read once and passed to every line node built below.
  const int schedule = set_->GetSchedule();
  const std::string subfolders = PluginString(kIdsSubfolders);
  auto add = [&](const std::string& text, const std::string& detail, bool excluded) {
    auto line = std::make_unique<CUserBackupDeclDisp>(text, detail, excluded, schedule);
    line->SetOwner(GetOwner());
    AddChild(std::move(line));
  };
  auto addFolder = [&](SFCPathSpec* path) {
    add(path->GetPath(), path->GetSearchSubfolders() ? subfolders : "", false);
  };
  SFCWildCards excluded;
  int read = 0;
  switch (set_->GetBackupType()) {
    case 1: {  // by name: each folder, then its files
      SFCPathSpecs paths;
      read = set_->GetFilesByName(paths, excluded);
      for (int i = 0; read && i < paths.GetCount(); ++i) {
        SFCPathSpec* path = paths.GetItemAt(i);
        addFolder(path);
        // Resets the path's file list before GetNextFileName walks it.
        path->SetListStart();
        std::string file;
        while (path->GetNextFileName(file)) {
          std::string joined = path->GetPath();
          // A backslash is added unless the folder already ends in a separator. For example,
          // "C:\Data" and "a.txt" give "C:\Data\a.txt".
          if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined += '\\';
          add(joined + file, "", false);
        }
      }
      break;
    }
    case 2: {  // by wildcard
      SFCWildCards included;
      read = set_->GetFilesByWildCard(included, excluded);
      for (int i = 0; read && i < included.GetCount(); ++i) {
        SFCWildCard* wildcard = included.GetItemAt(i);
        add(wildcard->GetName(), wildcard->GetFlag() ? subfolders : "", false);
      }
      break;
    }
    default: {  // by file type: the folders the types are looked for in
      std::vector<std::string> types, otherTypes;
      SFCPathSpecs paths;
      read = set_->GetFilesByType(types, otherTypes, paths, excluded);
      std::string typeList;
      // The types are joined with ", ". For example, {"doc", "xls"} gives "doc, xls", which is
      // shown as the detail of each folder line.
      for (const std::string& type : types) typeList += (typeList.empty() ? "" : ", ") + type;
      for (int i = 0; read && i < paths.GetCount(); ++i) {
        add(paths.GetItemAt(i)->GetPath(), typeList, false);
      }
      break;
    }
  }
  // When the selection cannot be read, the error is shown and no excluded lines are added; the
  // loops above have already added nothing.
  if (!read) {
    ShowError(SFCObject::GetLastError());
    return 1;
  }
  // Excluded entries come after all included ones and are marked excluded, which changes their
  // icon and column 3.
  for (int i = 0; i < excluded.GetCount(); ++i) add(excluded.GetItemAt(i)->GetName(), "", true);
  return 1;
}

int CBackupSetNode::Refresh() {
  if (set_ != nullptr) set_->SetGotData(0);  // the selection is read again
  MarkChildrenForRebuild(*this);
  return 1;
}

int CBackupSetNode::GetHtmlViewInfo(htmlViewInfo*& info, int kind) {
  CPluginNode::GetHtmlViewInfo(info, kind);
  if (kind == kTutorialPage || set_ == nullptr) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  page_.page = Settings().installFolder + "/html/leaf_backupset.htm";
  std::vector<std::pair<std::string, std::string>> rows;
  // Rows reuse list columns 2 to 7. The label for column c is the folder's column text at
  // kIdsColumnFirst + c - 1; for example, column 2 uses kIdsColumnFirst + 1.
  for (int column = 2; column <= 7; ++column) {
    treeListViewInfo* cell = nullptr;
    GetListViewInfo(cell, column, 0);
    // The text is copied out at once, because each GetListViewInfo call overwrites cell_.
    rows.emplace_back(PluginString(kIdsColumnFirst + column - 1), cell->text);
  }
  for (std::string& line : LeafLines(rows)) page_.lines.push_back(std::move(line));
  // The link to the configuration holding the set.
  const std::string configuration = ConfigurationName();
  page_.lines.push_back("label7=" + OstrelHtmlEscape(PluginString(kIdsColumnFirst + 7)));
  // Column 8 (the configuration) becomes a link to kCmdGoToConfiguration, passed true only when
  // the set has a parent configuration.
  page_.lines.push_back("value7=" + CommandLink(PluginString(kIdsGoToConfigurationLink),
                                                kCmdGoToConfiguration,
                                                OstrelHtmlEscape(configuration),
                                                set_->GetParentConfig() != nullptr));
  return 1;
}

void CBackupSetNode::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_backup_set.gif";
  comment.clear();
}

bool CBackupSetNode::EditProperties() {
  CDlgBackupsetModify dialog(set_, GetOwner() != nullptr ? GetOwner()->GetServerEnv() : nullptr, 0);
  if (dialog.DoModal() != IDOK) return false;
  // Attaching again picks up a name the dialog may have changed.
  Attach(set_);
  Refresh();
  SetInvalid();
  SetRedraw();
  if (GetParent() != nullptr) GetParent()->SetListInvalid();
  InvokeRefresh();
  return true;
}

void CBackupSetNode::GoToConfiguration() {
  SFCUserConfiguration* configuration = set_ != nullptr ? set_->GetParentConfig() : nullptr;
  if (configuration == nullptr || GetOwner() == nullptr) return;
  CPluginNode* server = GetOwner()->GetServerNode();
  // The target path is the server node's id, the all-configurations text and the configuration
  // name, joined with "/".
  NavigateTo(server->Id() + "/" + PluginString(kIdsAllConfigurations) + "/" + configuration->GetName());
}

// ---- A set under a configuration.

int CUserBackupSetTI::GetClipboardFormat() { return kClipUserBackupSet; }

int CUserBackupSetTI::TreeMenuInfo(OstrelMenu& menu) {
  return LoadNodeMenu(*this, kMenuUserSet, menu) ? 1 : 0;
}

int CUserBackupSetTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // Schedule commands act like radio items: each is enabled when there is a set, and checked when
  // its type is the set's current schedule.
  const int type = ScheduleTypeOfCommand(command);
  if (type >= 0) {
    enable = set_ != nullptr ? 1 : 0;
    check = set_ != nullptr && set_->GetSchedule() == type ? 1 : 0;
    return 1;
  }
  if (command == kCmdProperties || command == kCmdGoToConfiguration ||
      command == kCmdRemoveFromConfiguration) {
    enable = set_ != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CUserBackupSetTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  // RunOne returns 0 for commands it does not handle, and those go to the base class. Handled
  // commands are also passed on to the rest of the selection.
  int handled = RunOne(command);
  if (!handled) return CPluginNode::Command(selection, command, extra, data);
  PassOnToSelection(selection, command, extra, data);
  return 1;
}

int CUserBackupSetTI::RunOne(int command) {
  if (set_ == nullptr) return 0;
  const int type = ScheduleTypeOfCommand(command);
  if (type >= 0) {
    // A failure is shown, but the node and its list are still redrawn, so they show what the set
    // now holds.
    if (!set_->SetSchedule(type) || !set_->Save()) ShowError(SFCObject::GetLastError());
    SetInvalid();
    SetRedraw();
    if (GetParent() != nullptr) GetParent()->SetListInvalid();
    InvokeRefresh();
    return 1;
  }
  switch (command) {
    case kCmdProperties:
      if (EditProperties() && GetParent() != nullptr) {
        // The parent folder's children are also marked for rebuild after the properties dialog
        // closes.
        static_cast<CPluginNode*>(GetParent())->Refresh();
        InvokeRefresh();
      }
      return 1;
    case kCmdGoToConfiguration:
      GoToConfiguration();
      return 1;
    case kCmdRemoveFromConfiguration: {
      SFCServer* server = ServerOf(*this);
      SFCBackupSets* sets = set_->GetParent();
      if (server == nullptr || sets == nullptr) return 1;
      // Moves the set from its configuration to the unassigned one, then saves the collection it
      // left and removes this node.
      if (server->GetAllBackupSets()->Move(set_->GetName(), ConfigurationName(), Unassigned()) != 1) {
        ShowError(SFCObject::GetLastError());
        return 1;
      }
      sets->Save();
      SetDeleted();
      InvokeRefresh();
      return 1;
    }
    default:
      return 0;
  }
}

// ---- A set under "All Backup Sets".

int CAllBackupSetTI::GetClipboardFormat() { return kClipAllBackupSet; }

int CAllBackupSetTI::TreeMenuInfo(OstrelMenu& menu) {
  return LoadNodeMenu(*this, kMenuAllSet, menu) ? 1 : 0;
}

int CAllBackupSetTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdProperties || command == kCmdDelete || command == kCmdCopyBackupSet) {
    enable = set_ != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  if (command == kCmdGoToConfiguration) {
    // Go to Configuration is enabled only when the set has a parent configuration, which is the
    // same test GoToConfiguration makes before it does anything.
    enable = set_ != nullptr && set_->GetParentConfig() != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CAllBackupSetTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  if (set_ == nullptr) return CPluginNode::Command(selection, command, extra, data);
  switch (command) {
    case kCmdDelete:
      // The node is removed only when the server's Delete succeeds; the command is passed on to
      // the selection either way.
      if (Delete()) {
        SetDeleted();
        InvokeRefresh();
      }
      PassOnToSelection(selection, command, extra, data);
      return 1;
    case kCmdProperties:
      EditProperties();
      return 1;
    case kCmdGoToConfiguration:
      GoToConfiguration();
      return 1;
    case kCmdCopyBackupSet:
      CopyToServers();
      return 1;
    default:
      return CPluginNode::Command(selection, command, extra, data);
  }
}

bool CAllBackupSetTI::Delete() {
  SFCServer* server = ServerOf(*this);
  if (server == nullptr) return false;
  if (server->GetAllBackupSets()->Delete(set_->GetName(), ConfigurationName()) != 1) {
    ShowError(SFCObject::GetLastError());
    return false;
  }
  return true;
}

void CAllBackupSetTI::CopyToServers() {
  SFCServer* server = ServerOf(*this);
  if (server == nullptr) return;
  // The names are copied once, so that every target server receives the same set and
  // configuration.
  const std::string set = set_->GetName(), configuration = ConfigurationName();
  SFCAllBackupSets* all = server->GetAllBackupSets();
  // The callback runs for each chosen target server; its first option is passed on as 0 or 1 and
  // its second is ignored.
  CopyToOtherServers(CPSNewServer::kCopyBackupSet, GetOwner()->GetHostName(),
                     [&](const ServerEntry& target, bool option1, bool) {
                       return all->CopyBackupSetToServer(set, configuration, target.name,
                                                         static_cast<int>(target.port),
                                                         option1 ? 1 : 0);
                     });
}

// ---- A line of the file selection.

CUserBackupDeclDisp::CUserBackupDeclDisp(const std::string& text, const std::string& detail,
                                         bool excluded, int scheduleType)
    : detail_(detail), excluded_(excluded), scheduleType_(scheduleType) {
  // name_ is a base class member, so it is set in the body rather than in the initializer list.
  name_ = text;
}

int CUserBackupDeclDisp::GetListViewInfo(treeListViewInfo*& info, int column, int flag) {
  if (column <= 1) return CPluginNode::GetListViewInfo(info, column, flag);
  OstrelResourceStack resources(GetResourceHandle());
  // Column 2 shows the detail (a subfolders marker or a type list), column 3 shows Included or
  // Excluded, and any other column is empty.
  cell_ = treeListViewInfo{GetIcon(), GetIcon(), column == 2 ? detail_
                                   : column == 3 ? PluginString(excluded_ ? kIdsExcluded : kIdsIncluded)
                                                 : std::string(),
                           0};
  info = &cell_;
  return 1;
}

int CUserBackupDeclDisp::GetIcon() { return IconIndex(excluded_ ? "stop.ico" : "Dirtree2.ico"); }
