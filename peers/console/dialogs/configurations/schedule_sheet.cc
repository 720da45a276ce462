/*
 * Builds the schedule sheet from six page members that share one record and adds them in a fixed
 * order. After a modal OK it saves the configuration through the env.
 */
#include "peers/console/dialogs/configurations/schedule_sheet.h"

#include "peers/console/envs/env.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_object.h"

CDlgUsrConfigScheduleModify::CDlgUsrConfigScheduleModify(SFCSchedules* record,
                                                         CUserConfigurationEnv* env,
                                                         const std::string& caption, void*,
                                                         int firstPage)
    : COstrelPropertySheet(caption),
      record_(record),
      env_(env),
      notification_(record),
      hourly_(record),
      daily_(record),
      weekly_(record),
      monthly_(record),
      startup_(record) {
  for (COstrelPropertyPage* page : std::vector<COstrelPropertyPage*>{
           &notification_, &hourly_, &daily_, &weekly_, &monthly_, &startup_}) {
    AddPage(page);
  }
  // Indexes follow the AddPage order, e.g. 3 starts on the weekly page. A negative value starts on
  // the first.
  SetStartPage(firstPage > 0 ? static_cast<size_t>(firstPage) : 0);
}

CDlgUsrConfigScheduleModify::~CDlgUsrConfigScheduleModify() = default;

int CDlgUsrConfigScheduleModify::show(int modal) {
  if (modal == 0) {
    Create();
    return 0;
  }
  int result = DoModal();
  // A missing env is reported like a refused save. The result stays IDOK even when nothing was
  // stored.
  if (result == IDOK && (env_ == nullptr || !env_->SaveConfiguration())) {
    std::string text = env_ == nullptr ? "No configuration is given" : SFCObject::GetLastError();
    OstrelMessageBox(text, Caption(), MB_OK | MB_ICONERROR);
  }
  return result;
}
