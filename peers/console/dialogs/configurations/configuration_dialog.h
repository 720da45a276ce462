// CDlgUsrConfigurationModify: a configuration's name (given here when the
// configuration is new) and the backup sets it holds.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCUserConfiguration;
class CServerEnv;

class QORVDLGS_API CDlgUsrConfigurationModify : public COstrelDialog {
 public:
  // `configuration` and `env` are not owned. `isNew` 1: the name may be changed and is
  // given to the configuration (SetName) on OK; nothing is stored on the server here.
  CDlgUsrConfigurationModify(SFCUserConfiguration* configuration, CServerEnv* env, int isNew);

  bool OnInitDialog() override;
  // A blank name is refused with a message and the dialog stays open.
  void OnOK() override;

 private:
  SFCUserConfiguration* configuration_;
  CServerEnv* env_;
  bool isNew_;
};
