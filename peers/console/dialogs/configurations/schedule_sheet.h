// CDlgUsrConfigScheduleModify: the property sheet that edits a configuration's schedule
// record on six pages (notification, hourly, daily, weekly, monthly, start-up) and
// stores the whole configuration when the user presses OK. It has no Apply button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/dialogs/configurations/schedule_pages.h"
#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/property_sheet.h"

class CUserConfigurationEnv;

class QORVDLGS_API CDlgUsrConfigScheduleModify : public COstrelPropertySheet {
 public:
  // `record` and `env` are not owned and must outlive the sheet; `parent` is the
  // window it belongs to (unused: the front end places it); `firstPage` is the index
  // of the page shown first.
  CDlgUsrConfigScheduleModify(SFCSchedules* record, CUserConfigurationEnv* env,
                              const std::string& caption, void* parent = nullptr,
                              int firstPage = 0);
  ~CDlgUsrConfigScheduleModify() override;

  // 0: the sheet opens modeless and the call returns 0 at once (its OK writes the
  // record only). Otherwise it runs modally: on OK the pages write the record and
  // CUserConfigurationEnv::SaveConfiguration stores the configuration (a refusal is
  // shown with the object model's text); Cancel changes nothing. Returns IDOK or
  // IDCANCEL.
  int show(int modal);

  CUsrSchedNotification& NotificationPage() { return notification_; }

 private:
  SFCSchedules* record_;
  CUserConfigurationEnv* env_;
  CUsrSchedNotification notification_;
  CUsrSchedHour hourly_;
  CUsrSchedDaily daily_;
  CUsrSchedWeek weekly_;
  CUsrSchedMonth monthly_;
  CUsrSchedRestart startup_;
};
