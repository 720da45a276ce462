/*
 * Shows a configuration's name and, for each backup set it holds, the set's name and schedule
 * number. Only a new configuration's name can be edited, and OK writes it to the object alone,
 * with nothing sent to the server.
 */
#include "peers/console/dialogs/configurations/configuration_dialog.h"

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"

using namespace qorvdlgs::config_ids;

CDlgUsrConfigurationModify::CDlgUsrConfigurationModify(SFCUserConfiguration* configuration,
                                                       CServerEnv* env, int isNew)
    : COstrelDialog(kDlgConfiguration),
      configuration_(configuration),
      env_(env),
      isNew_(isNew != 0) {}

bool CDlgUsrConfigurationModify::OnInitDialog() {
  if (configuration_ == nullptr) return false;
  SetText(kCtlConfigName, configuration_->GetName());
  // A stored configuration keeps its name: the server has no rename for one.
  Enable(kCtlConfigName, isNew_);
  std::vector<std::vector<std::string>> rows;
  SFCBackupSets* sets = configuration_->GetBackupSets();
  for (int i = 0; i < sets->GetCount(); ++i) {
    SFCBackupSet* set = sets->GetItemAt(i);
    // The schedule is shown as its raw number, e.g. schedule 3 becomes the text "3".
    rows.push_back({set->GetName(), std::to_string(set->GetSchedule())});
  }
  SetRows(kCtlConfigSets, rows);
  return true;
}

void CDlgUsrConfigurationModify::OnOK() {
  if (isNew_) {
    std::string name = GetText(kCtlConfigName);
    // A name made only of spaces and tabs counts as blank, and so does an empty one.
    if (name.find_first_not_of(" \t") == std::string::npos) {
      OstrelMessageBox(OstrelLoadString(kStrBlankName), Caption(), MB_OK | MB_ICONERROR);
      return;
    }
    configuration_->SetName(name);
  }
  EndDialog(IDOK);
}
