/*
 * Edits a configuration's asset-tracking options in a dialog. OnInitDialog copies the tracker's
 * three flags and tracked types into the controls. OnOK writes them back and saves the whole
 * configuration through the environment, putting the tracker's earlier values back when saving
 * fails or no environment is given.
 */
#include "peers/console/dialogs/configurations/asset_tracking_dialog.h"

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_config_parts.h"

using namespace qorvdlgs::config_ids;

CDlgUsrConfigOptionAssetTrackModify::CDlgUsrConfigOptionAssetTrackModify(
    SFCAssetTracker* tracker, CUserConfigurationEnv* env, const std::string& caption)
    : COstrelDialog(kDlgAssetTracking), tracker_(tracker), env_(env), caption_(caption) {}

int CDlgUsrConfigOptionAssetTrackModify::show(int modal) {
  // An empty caption keeps the dialog's own caption.
  if (!caption_.empty()) SetCaption(caption_);
  if (modal == 0) {
    Create();
    return 0;
  }
  return DoModal();
}

bool CDlgUsrConfigOptionAssetTrackModify::OnInitDialog() {
  if (tracker_ == nullptr) return false;
  SetCheck(kCtlAssetHardware, tracker_->GetCollectHardwareInfoEnabled() != 0);
  SetCheck(kCtlAssetSoftware, tracker_->GetCollectSoftwareInfoEnabled() != 0);
  SetCheck(kCtlAssetAllFiles, tracker_->GetTrackAllFilesEnabled() != 0);
  SetText(kCtlAssetTypes, tracker_->GetTrackedTypes());
  return true;
}

void CDlgUsrConfigOptionAssetTrackModify::OnOK() {
  // Copied before any setter runs, so a failed save can restore every field at once.
  SFCAssetTracker before = *tracker_;
  tracker_->SetCollectHardwareInfoEnabled(GetCheck(kCtlAssetHardware) ? 1 : 0);
  tracker_->SetCollectSoftwareInfoEnabled(GetCheck(kCtlAssetSoftware) ? 1 : 0);
  tracker_->SetTrackAllFilesEnabled(GetCheck(kCtlAssetAllFiles) ? 1 : 0);
  tracker_->SetTrackedTypes(GetText(kCtlAssetTypes));
  if (env_ == nullptr || !env_->SaveConfiguration()) {
    // With no environment there is no last error to show, so a fixed text is used.
    std::string text = env_ == nullptr ? "No configuration is given" : SFCObject::GetLastError();
    *tracker_ = before;
    OstrelMessageBox(text, Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}
