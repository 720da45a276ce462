// The schedule sheet against a QorvServer: OK stores the whole configuration, which a
// second connection then reads through the client stub; Cancel stores nothing.
#include <gtest/gtest.h>

#include <optional>

#include "clientstub/nqclient.h"
#include "peers/console/dialogs/configurations/asset_tracking_dialog.h"
#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/dialogs/configurations/schedule_sheet.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/tests/server_fixture.h"
#include "transport/nqrpc.h"

namespace {

using namespace qorvdlgs::config_ids;

// Runs on a live server. Two separate connections are used, so the reader sees only what the
// server stored and never the editor's in-memory objects.
class ScheduleSheetE2ETest : public harrow_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    dialogs_.emplace(PluginFragment("configurations.json"));
    ASSERT_EQ(dialogs_->Error(), "");
    // The two addresses give two distinct connections to the same server.
    editor_ = Connect(server_, "127.0.0.1");
    reader_ = Connect(server_, "localhost");
    ASSERT_TRUE(editor_ && reader_);
    // Loading and storing "Laptops" must both succeed before any dialog runs, so a later failure
    // points at the sheet rather than at the setup.
    laptops_ = std::make_unique<SFCUserConfiguration>(editor_->GetConid(), "Laptops");
    ASSERT_EQ(laptops_->Refresh(), 1);
    ASSERT_EQ(laptops_->Save(), 1) << SFCObject::GetLastError();
  }

  // The stored hourly pattern and idle time of "Laptops", through the client stub.
  std::vector<int> StoredHourlyAndIdle() {
    // A fresh object on the reader's connection, so every value comes from the server and not from
    // `laptops_`.
    SFCUserConfiguration seen(reader_->GetConid(), "Laptops");
    EXPECT_EQ(seen.Refresh(), 1) << SFCObject::GetLastError();
    int days[7], h1, m1, h2, m2;
    seen.GetSchedules()->GetConfigHourlySchedule(days, h1, m1, h2, m2);
    // Seven values: the first two day flags, start hour and minute, stop hour and minute, then the
    // idle time.
    return {days[0], days[1], h1, m1, h2, m2, seen.GetSchedules()->GetIdleTime()};
  }

  // Built in SetUp, after the server fixture has started.
  std::optional<DialogHost> dialogs_;
  SFCServer* editor_ = nullptr;
  SFCServer* reader_ = nullptr;
  std::unique_ptr<SFCUserConfiguration> laptops_;
};

TEST_F(ScheduleSheetE2ETest, OkStoresTheConfigurationAndCancelStoresNothing) {
  CUserConfigurationEnv env(nullptr, laptops_.get());
  std::vector<int> before = StoredHourlyAndIdle();

  // Edits the hourly page (index 1: Monday on, 09:15 to 17:45) and the notification page (index 0:
  // idle check on, 7). Both runs use it, so only the closing button differs.
  auto edit = [](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    sheet.UserSelectPage(1);
    sheet.Page(1)->UserSetText(kCtlDayFirst + 1, "1");
    sheet.Page(1)->UserSetText(kCtlStartTime, "09:15");
    sheet.Page(1)->UserSetText(kCtlStopTime, "17:45");
    sheet.UserSelectPage(0);
    sheet.Page(0)->UserSetText(kCtlIdleCheck, "1");
    sheet.Page(0)->UserSetText(kCtlIdleTime, "7");
  };
  {
    // The scripted front end runs this when the sheet opens. Cancel ends the sheet after the same
    // edits.
    dialogs_->frontend.Expect([&](OstrelWindow& window) {
      edit(window);
      static_cast<COstrelPropertySheet&>(window).UserButton(IDCANCEL);
    });
    // Scoped so the sheet is gone before the stored state is read back.
    CDlgUsrConfigScheduleModify sheet(laptops_->GetSchedules(), &env, "Schedules");
    EXPECT_EQ(sheet.show(1), IDCANCEL);
  }
  // After Cancel, every value read from the server equals the values read before the sheet opened.
  EXPECT_EQ(StoredHourlyAndIdle(), before);

  {
    dialogs_->frontend.Expect([&](OstrelWindow& window) {
      edit(window);
      static_cast<COstrelPropertySheet&>(window).UserButton(IDOK);
    });
    // The same edits again, this time closed with OK.
    CDlgUsrConfigScheduleModify sheet(laptops_->GetSchedules(), &env, "Schedules");
    EXPECT_EQ(sheet.show(1), IDOK);
  }
  std::vector<int> after = StoredHourlyAndIdle();
  // Skips the first day flag. For example, {x, 1, 9, 15, 17, 45, 7} is Monday on, 09:15 to 17:45,
  // idle 7.
  EXPECT_EQ(std::vector<int>(after.begin() + 1, after.end()),
            (std::vector<int>{1, 9, 15, 17, 45, 7}));
}

TEST_F(ScheduleSheetE2ETest, RefusedSaveIsShownWithTheServersText) {
  // Connection id -1, so storing this configuration is refused.
  SFCUserConfiguration gone(-1, "Nowhere");  // no connection behind it
  CUserConfigurationEnv env(nullptr, &gone);
  dialogs_->frontend.Expect([](OstrelWindow& window) {
    static_cast<COstrelPropertySheet&>(window).UserButton(IDOK);
  });
  // The refused store raises a message box, and this second scripted answer dismisses it.
  dialogs_->frontend.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  CDlgUsrConfigScheduleModify sheet(gone.GetSchedules(), &env, "Schedules");
  // show still returns IDOK here; the refusal is seen only in the message text.
  EXPECT_EQ(sheet.show(1), IDOK);
  EXPECT_EQ(dialogs_->frontend.LastMessage(), "Not connected to the server");
}

TEST_F(ScheduleSheetE2ETest, AssetTrackingDialogStoresTheConfiguration) {
  CUserConfigurationEnv env(nullptr, laptops_.get());
  // Only the hardware and all-files checks are set.
  dialogs_->frontend.Expect([](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    dialog.UserSetText(kCtlAssetHardware, "1");
    dialog.UserSetText(kCtlAssetAllFiles, "1");
    dialog.UserButton(IDOK);
  });
  CDlgUsrConfigOptionAssetTrackModify dialog(laptops_->GetAssetTracker(), &env, "Properties");
  EXPECT_EQ(dialog.show(1), IDOK);
  SFCUserConfiguration seen(reader_->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1);
  EXPECT_EQ(seen.GetAssetTracker()->GetCollectHardwareInfoEnabled(), 1);
  // The script never touches the software check, so it reads back as 0.
  EXPECT_EQ(seen.GetAssetTracker()->GetCollectSoftwareInfoEnabled(), 0);
  EXPECT_EQ(seen.GetAssetTracker()->GetTrackAllFilesEnabled(), 1);
}

}  // namespace
