// CDlgUsrConfigOptionAssetTrackModify: what the clients of a configuration collect for
// asset tracking. OK stores the whole configuration.
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/dialog.h"

class SFCAssetTracker;
class CUserConfigurationEnv;

class QORVDLGS_API CDlgUsrConfigOptionAssetTrackModify : public COstrelDialog {
 public:
  // `tracker` and `env` are not owned and must outlive the dialog.
  CDlgUsrConfigOptionAssetTrackModify(SFCAssetTracker* tracker, CUserConfigurationEnv* env,
                                      const std::string& caption);

  // Modal unless `modal` is 0 (then it opens and 0 comes back at once). Returns the
  // dialog's result.
  int show(int modal);

  bool OnInitDialog() override;
  // Writes the values and stores the configuration; when the server refuses, the
  // tracker gets its old values back, the text is shown and the dialog stays open.
  void OnOK() override;

 private:
  SFCAssetTracker* tracker_;
  CUserConfigurationEnv* env_;
  std::string caption_;
};
