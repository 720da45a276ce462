/*
 * Lists every backup set on the server with the configuration that owns it and preselects the rows
 * this configuration owns. On OK it turns each difference between the selection and a row's
 * recorded owner into a move. OnOK reads the list view's selection by row index into rows_, so the
 * list view rows and rows_ must stay in the same order.
 */
#include "peers/console/dialogs/configurations/backupsets_assign_dialog.h"

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/control.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"

using namespace qorvdlgs::config_ids;

CDlgUserConfigurationModifyBackupSets::CDlgUserConfigurationModifyBackupSets(
    SFCUserConfiguration* configuration, CUserConfigurationEnv* env)
    : COstrelDialog(kDlgAssignBackupSets), configuration_(configuration), env_(env) {}

bool CDlgUserConfigurationModifyBackupSets::OnInitDialog() {
  // A null env gives a null collection, which the next check refuses just like a null
  // configuration.
  SFCAllBackupSets* all = env_ != nullptr ? env_->GetAllBackupSets() : nullptr;
  if (configuration_ == nullptr || all == nullptr) return false;
  // The list is read fresh from the server. A failed refresh shows the object model's last error.
  if (!all->Refresh()) {
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return false;
  }
  SetText(kCtlAssignConfiguration, configuration_->GetName());
  rows_.clear();
  std::vector<std::vector<std::string>> rows;
  std::set<size_t> selected;
  for (int i = 0; i < all->GetCount(); ++i) {
    SFCBackupSet* set = all->GetItemAt(i);
    SFCUserConfiguration* owner = set->GetParentConfig();
    const std::string ownerName =
        owner != nullptr ? owner->GetName() : SFCUserConfigurations::GetNameOfUnassignedConfig();
    // A set with no parent carries the unassigned configuration's name. So when this dialog edits
    // that configuration, those sets come preselected.
    if (ownerName == configuration_->GetName()) selected.insert(rows_.size());
    rows_.emplace_back(set->GetName(), ownerName);
    // The shown owner column is blank for a set with no parent, while rows_ keeps the unassigned
    // name as the `from` of a later move.
    rows.push_back({set->GetName(), owner != nullptr ? ownerName : ""});
  }
  SetRows(kCtlAssignSets, rows);
  Control(kCtlAssignSets)->selected = selected;
  return true;
}

void CDlgUserConfigurationModifyBackupSets::OnOK() {
  SFCAllBackupSets* all = env_->GetAllBackupSets();
  const std::string here = configuration_->GetName();
  const std::string unassigned = SFCUserConfigurations::GetNameOfUnassignedConfig();
  const std::set<size_t> selected = Control(kCtlAssignSets)->selected;
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto& [set, owner] = rows_[i];
    const bool wanted = selected.count(i) != 0;
    std::string to;
    // Example: a row owned by Desktops and selected while editing Laptops gets to = Laptops. A row
    // owned here and still selected leaves to empty and is skipped.
    if (wanted && owner != here) to = here;
    if (!wanted && owner == here) to = unassigned;
    if (to.empty()) continue;
    if (all->Move(set, owner, to) != 1) {
      OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
      return;
    }
    // Recording the new owner means a retried OK after a refused move only tries the moves still
    // pending.
    owner = to;
  }
  configuration_->GetBackupSets()->Refresh();
  EndDialog(IDOK);
}
