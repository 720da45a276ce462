// The configuration dialog and the asset tracking dialog on the scripted front end.
#include "peers/console/dialogs/configurations/configuration_dialog.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/configurations/asset_tracking_dialog.h"
#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_configuration.h"

namespace {

using namespace qorvdlgs::config_ids;
using Script = OstrelScriptedFrontend;

class ConfigurationDialogsTest : public DialogFixture {
 protected:
  // Loads the configuration dialogs' resource fragment so that templates and texts resolve by id.
  ConfigurationDialogsTest() : DialogFixture(PluginFragment("configurations.json")) {}
};

TEST_F(ConfigurationDialogsTest, NewConfigurationTakesTheTypedNameAndRefusesABlankOne) {
  SFCUserConfiguration config(-1, "New Configuration");
  std::string shown;
  bool openAfterBlank = false;
  // The front end runs this callback once the dialog is open. The nested Expect queues the answer
  // for the error box raised by the blank-name OK.
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    shown = dialog.GetText(kCtlConfigName);
    frontend_.Expect(Script::AnswerMessageBox(IDOK));
    dialog.UserSetText(kCtlConfigName, "  ");
    dialog.UserButton(IDOK);
    // Captured here because the dialog is closed by the time DoModal returns.
    openAfterBlank = dialog.IsOpen();
    dialog.UserSetText(kCtlConfigName, "Field laptops");
    dialog.UserButton(IDOK);
  });
  // A null env is enough: OK on a new configuration only sets the name.
  CDlgUsrConfigurationModify dialog(&config, nullptr, 1);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, "New Configuration");
  EXPECT_TRUE(openAfterBlank);
  // The text of kStrBlankName in the resource fragment.
  EXPECT_EQ(frontend_.LastMessage(), "Enter a name.");
  EXPECT_EQ(config.GetName(), "Field laptops");
}

TEST_F(ConfigurationDialogsTest, StoredConfigurationShowsItsSetsAndKeepsItsName) {
  SFCUserConfiguration config(-1, "Laptops");
  // The set is made with the configuration's collection as parent and then added, so the dialog
  // lists it with schedule 3.
  auto* mail = new SFCBackupSet(-1, "Mail", config.GetBackupSets());
  ASSERT_EQ(mail->SetSchedule(3), 1);
  ASSERT_EQ(config.GetBackupSets()->Add(mail), 1);
  bool nameEnabled = true;
  std::vector<std::vector<std::string>> rows;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    nameEnabled = dialog.Control(kCtlConfigName)->enabled;
    rows = dialog.Control(kCtlConfigSets)->rows;
    dialog.UserButton(IDOK);
  });
  CDlgUsrConfigurationModify dialog(&config, nullptr, 0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(nameEnabled);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Mail", "3"}}));
}

TEST_F(ConfigurationDialogsTest, RefusedAssetTrackingSaveRestoresTheValuesAndStaysOpen) {
  SFCUserConfiguration config(-1, "Nowhere");  // no connection behind it
  // The env has a configuration but no connection, so storing the tracker fails with "Not
  // connected to the server".
  CUserConfigurationEnv env(nullptr, &config);
  SFCAssetTracker* tracker = config.GetAssetTracker();
  tracker->SetCollectSoftwareInfoEnabled(1);
  bool openAfter = false;
  std::string caption;
  frontend_.Expect([&](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    caption = dialog.Caption();
    EXPECT_TRUE(dialog.GetCheck(kCtlAssetSoftware));
    frontend_.Expect(Script::AnswerMessageBox(IDOK));
    // The check boxes are driven by text, "1" to set and "0" to clear.
    dialog.UserSetText(kCtlAssetHardware, "1");
    dialog.UserSetText(kCtlAssetSoftware, "0");
    // This OK fails to store and the dialog stays open. Only the Cancel below closes it, which is
    // why show returns IDCANCEL.
    dialog.UserButton(IDOK);
    openAfter = dialog.IsOpen();
    dialog.UserButton(IDCANCEL);
  });
  CDlgUsrConfigOptionAssetTrackModify dialog(tracker, &env, "Properties");
  EXPECT_EQ(dialog.show(1), IDCANCEL);
  EXPECT_EQ(caption, "Properties");
  EXPECT_TRUE(openAfter);
  EXPECT_EQ(frontend_.LastMessage(), "Not connected to the server");
  // Both values are back where they were before the user's changes: hardware 0, software 1.
  EXPECT_EQ(tracker->GetCollectHardwareInfoEnabled(), 0);
  EXPECT_EQ(tracker->GetCollectSoftwareInfoEnabled(), 1);
}

}  // namespace
