// "All Configurations" and the configuration nodes inside the host with the plug-in
// loaded, against a QorvServer with the sample data: new configurations and the names
// refused before the server sees them, delete with the sets moved out first, the
// default, and the asset tracking node.
#include "plugin/configurations/configuration_nodes.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/host/dialog.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "plugin/schedules/schedule_nodes.h"
#include "plugin/testsupport/sample_server.h"

namespace plugin_test {
namespace {

using namespace qorvdlgs::config_ids;
using Script = OstrelScriptedFrontend;
constexpr const char* kAll = "All Configurations";

class ConfigurationNodesTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    auto node = std::make_unique<CUserConfigurationEnumTI>();
    node->SetOwner(context.get());
    host.Root()->AddChild(std::move(node))->Initialize(host.Root(), kAll);
    reader_ = Connect(server_, "localhost");
    ASSERT_NE(reader_, nullptr);
  }

  // The configuration names a second connection reads from the server.
  std::vector<std::string> StoredNames() {
    SFCUserConfigurations* list = reader_->GetUserConfigurations();
    EXPECT_EQ(list->Refresh(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetItemAt(i)->GetName());
    return names;
  }

  // Runs "new configuration" with `name` typed; `errorExpected`: an error box follows.
  void NewConfiguration(const std::string& name, bool errorExpected) {
    host.Frontend().Expect(Script::Dialog({{kCtlConfigName, name}}, IDOK));
    if (errorExpected) host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
    EXPECT_EQ(host.Run(kAll, kCmdNewConfiguration), 1);
    EXPECT_EQ(host.Frontend().Unanswered(), 0) << name;
    EXPECT_FALSE(host.Frontend().ScriptsLeft()) << name;
  }

  SFCServer* reader_ = nullptr;
};

TEST_F(ConfigurationNodesTest, NewConfigurationNamesAreCheckedBeforeTheServerSeesThem) {
  const std::vector<std::string> sample{"Default", "Laptops", "Workstations"};
  EXPECT_EQ(host.ListColumn(kAll), sample);

  NewConfiguration("Field/Sales", true);
  EXPECT_EQ(host.Frontend().LastMessage(),
            "A configuration name cannot contain any of the characters \\ / : * ? \" < > |");
  NewConfiguration("Laptops", true);
  EXPECT_EQ(host.Frontend().LastMessage(), "A configuration of that name already exists.");
  EXPECT_EQ(StoredNames(), sample);

  NewConfiguration("Desktops", false);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Default", "Desktops", "Laptops", "Workstations"}));
  EXPECT_EQ(host.ListColumn(kAll),
            (std::vector<std::string>{"Default", "Desktops", "Laptops", "Workstations"}));

  // Differing in letter case only: the console does not refuse it (the server keeps
  // configuration names without regard to case, so it stores it as the one it has).
  NewConfiguration("desktops", false);
  host.Frontend().Expect(Script::Dialog({{kCtlConfigName, "Kiosk"}}, IDCANCEL));
  EXPECT_EQ(host.Run(kAll, kCmdNew), 1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Default", "Desktops", "Laptops", "Workstations"}));
}

TEST_F(ConfigurationNodesTest, DeleteMovesTheSetsOutFirstAndLeavesThemThereWhenRefused) {
  SFCUserConfiguration field(server->GetConid(), "Field");
  ASSERT_EQ(field.Refresh(), 1);
  ASSERT_EQ(field.Save(), 1) << SFCObject::GetLastError();
  for (const char* name : {"Mail", "Photos", "Letters"}) {
    auto* set = new SFCBackupSet(server->GetConid(), name, field.GetBackupSets());
    ASSERT_EQ(field.GetBackupSets()->Add(set), 1);
    ASSERT_EQ(set->Save(), 1) << SFCObject::GetLastError();
  }
  ASSERT_EQ(server->GetUserConfigurations()->SetDefault("Field"), 1);
  ASSERT_EQ(host.ListColumn(kAll).size(), 4u);

  // The server refuses to delete its default: the sets stay unassigned.
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(host.Run(std::string(kAll) + "/Field", kCmdDelete), 1);
  EXPECT_EQ(host.Frontend().LastMessage(), "The configuration Field is the default configuration");
  SFCAllBackupSets* all = reader_->GetAllBackupSets();
  ASSERT_EQ(all->Refresh(), 1);
  std::vector<std::string> unassigned;
  for (int i = 0; i < all->GetCount(); ++i) {
    if (all->GetItemAt(i)->GetParentConfig() == nullptr) {
      unassigned.push_back(all->GetItemAt(i)->GetName());
    }
  }
  EXPECT_EQ(unassigned, (std::vector<std::string>{"Letters", "Mail", "Photos"}));
  EXPECT_EQ(StoredNames().size(), 4u);

  // Clearing the default makes the unassigned configuration the default; then the
  // delete goes through.
  EXPECT_EQ(host.Run(kAll, kCmdClearDefault), 1);
  EXPECT_EQ(reader_->GetUserConfigurations()->GetDefault(),
            SFCUserConfigurations::GetNameOfUnassignedConfig());
  EXPECT_EQ(host.Run(std::string(kAll) + "/Field", kCmdDelete), 1);
  host.Settle();
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Default", "Laptops", "Workstations"}));
  EXPECT_EQ(host.ListColumn(kAll), (std::vector<std::string>{"Default", "Laptops", "Workstations"}));
}

TEST_F(ConfigurationNodesTest, SetAsDefaultAndTheAssetTrackingNode) {
  const std::string laptops = std::string(kAll) + "/Laptops";
  EXPECT_EQ(host.Run(laptops, kCmdSetDefault), 1);
  EXPECT_EQ(reader_->GetUserConfigurations()->GetDefault(), "Laptops");

  // The children in their fixed order; those made by class name show as folders
  // until their class is built in.
  const std::vector<std::string> children{"Backup Sets",     "Client Connection Preferences",
                                          "Backup Options",  "Restore Options",
                                          "Asset Tracking",  "Schedules",
                                          "Automatic Software Update"};
  EXPECT_EQ(host.ListColumn(laptops), children);
  const std::string assets = laptops + "/Asset Tracking";
  EXPECT_EQ(host.ListColumn(assets, 2), (std::vector<std::string>{"No", "No"}));
  host.Frontend().Expect([](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    dialog.UserSetText(kCtlAssetSoftware, "1");
    dialog.UserButton(IDOK);
  });
  EXPECT_EQ(host.Run(assets, kCmdProperties), 1);
  EXPECT_EQ(host.ListColumn(assets, 2), (std::vector<std::string>{"No", "Yes"}));
  SFCUserConfiguration seen(reader_->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1);
  EXPECT_EQ(seen.GetAssetTracker()->GetCollectSoftwareInfoEnabled(), 1);
}

}  // namespace
}  // namespace plugin_test
