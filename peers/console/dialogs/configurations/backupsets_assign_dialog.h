// CDlgUserConfigurationModifyBackupSets: which of the server's backup sets a
// configuration holds. Every set is listed with its configuration; the selected rows
// are the configuration's.
#pragma once

#include <string>
#include <vector>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCUserConfiguration;
class CUserConfigurationEnv;

class QORVDLGS_API CDlgUserConfigurationModifyBackupSets : public COstrelDialog {
 public:
  // Neither is owned.
  CDlgUserConfigurationModifyBackupSets(SFCUserConfiguration* configuration,
                                        CUserConfigurationEnv* env);

  bool OnInitDialog() override;
  // Moves each newly selected set from its configuration here and each deselected set
  // of this configuration to the unassigned one; a refused move shows the text and
  // the dialog stays open (the moves before it are kept).
  void OnOK() override;

 private:
  SFCUserConfiguration* configuration_;
  CUserConfigurationEnv* env_;
  // Set name and configuration name of each row.
  std::vector<std::pair<std::string, std::string>> rows_;
};
