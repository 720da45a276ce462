// The root node in the host: one server node per list entry, made by class name.
#include "plugin/serverlist/server_enum.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "peers/console/host/class_registry.h"
#include "platform/registry.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/serverlist/browser_check.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/temp_prefix.h"

namespace {

// Stands in for the server node: records how the root initialized it.
class FakeServerTI : public CPluginNode {
 public:
  // Records the name the root hands over, so the test can see it got the stored, upper-cased name.
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override {
    initializedWith = name;
    return CPluginNode::Initialize(parent, name);
  }
  std::string initializedWith;
};

// zeta is saved before alpha, yet the nodes follow name order.
TEST(RootNode, MakesOneServerNodePerEntryInListOrder) {
  qorv::testing::TempPrefix prefix("plugin_root");
  OstrelRegisterClass("CServerTI", typeid(FakeServerTI), [] { return std::make_unique<FakeServerTI>(); });
  std::string name = "zeta";
  SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
  name = "alpha";
  SaveServerEntry(name, "1901", "first", ServerSaveMode::kNew);

  plugin_test::PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  auto* root = dynamic_cast<CServerTIEnum*>(host.Root());
  ASSERT_NE(root, nullptr);
  // SaveServerEntry stores both names upper case, and the list is ordered by name, not by the
  // order of saving.
  EXPECT_EQ(host.ListColumn(""), (std::vector<std::string>{"ALPHA", "ZETA"}));
  auto* first = dynamic_cast<FakeServerTI*>(root->Child(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->initializedWith, "ALPHA");
  // The id is the root's id "Pelloric Servers" and the node's name joined by "/".
  EXPECT_EQ(first->Id(), "Pelloric Servers/ALPHA");
  // Ports and Comments follow the child order: ALPHA (1901, "first") first, then ZETA (1900, "").
  EXPECT_EQ(root->Ports(), (std::vector<unsigned>{1901, 1900}));
  EXPECT_EQ(root->Comments(), (std::vector<std::string>{"first", ""}));

  std::vector<std::string> columns;
  std::vector<int> widths, formats, ids;
  // Three columns, each 200 wide.
  EXPECT_EQ(root->ListColumns(columns, widths, formats, ids), 3);
  EXPECT_EQ(columns, (std::vector<std::string>{"Server", "Port", "Comment"}));
  EXPECT_EQ(widths, (std::vector<int>{200, 200, 200}));
  OstrelUnregisterClass("CServerTI");
}

// Starts the host with one entry, ALPHA, and points the plugin's install folder at the temporary
// prefix, where the discovery program is looked for; TearDown restores the folder.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    OstrelRegisterClass("CServerTI", typeid(FakeServerTI), [] { return std::make_unique<FakeServerTI>(); });
    std::string name = "alpha";
    SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
    std::string error;
    ASSERT_TRUE(host_.Start(error)) << error;
    ASSERT_EQ(host_.ListColumn(""), (std::vector<std::string>{"ALPHA"}));
    // Settings() is shared by all tests, so the previous folder is kept for TearDown.
    installed_ = Settings().installFolder;
    Settings().installFolder = prefix_.path().string();
  }
  void TearDown() override {
    Settings().installFolder = installed_;
    OstrelUnregisterClass("CServerTI");
  }
  // Pumps the UI loop until `done` or 20 s have passed.
  bool PumpUntil(const std::function<bool()>& done) {
    // At most 400 rounds of 50 ms, that is 20 s; each round first runs the waiting UI tasks so
    // results posted by the discovery can land.
    for (int i = 0; i < 400 && !done(); ++i) {
      host_.Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Checked once more, so a condition the last round met still counts.
    return done();
  }

  qorv::testing::TempPrefix prefix_{"plugin_discovery"};
  plugin_test::PluginHost host_;
  std::string installed_;
};

TEST_F(DiscoveryTest, ServersListedWhileTheProgramRanGetNodesOnce) {
  std::filesystem::path program = prefix_.path() / CServerTIEnum::kDiscoveryProgram;
  std::ofstream(program) << "#!/bin/sh\nsleep 0.3\n";
  chmod(program.c_str(), 0755);
  // What the program finds: a new server, and one listed already in another case.
  for (const char* found : {"gamma", "ALPHA"}) {
    std::string name = found;
    SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
  }
  auto* root = dynamic_cast<CServerTIEnum*>(host_.Root());
  EXPECT_EQ(host_.Run("", kCmdDiscoverServers), 1);
  int enable = 1, check = 0;
  // While the run is under way the command is disabled.
  root->InitMenuInfo(kCmdDiscoverServers, enable, check, 0);
  EXPECT_EQ(enable, 0);  // one run at a time
  // Waits for two children, ALPHA and GAMMA; a node for the case-variant ALPHA would make a third.
  ASSERT_TRUE(PumpUntil([&] { return root->ChildCount() == 2; }));
  EXPECT_EQ(host_.ListColumn(""), (std::vector<std::string>{"ALPHA", "GAMMA"}));
  root->InitMenuInfo(kCmdDiscoverServers, enable, check, 0);
  EXPECT_EQ(enable, 1);
}

// No program file is written this time, so it cannot start; the host expects a message box and
// answers it with OK.
TEST_F(DiscoveryTest, ProgramThatCannotStartIsReportedAndChangesNothing) {
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  EXPECT_EQ(host_.Run("", kCmdDiscoverServers), 1);
  // Waits until the message box text has been recorded.
  ASSERT_TRUE(PumpUntil([&] { return !host_.Frontend().LastMessage().empty(); }));
  EXPECT_EQ(host_.ListColumn(""), (std::vector<std::string>{"ALPHA"}));
}

TEST_F(DiscoveryTest, BrowserCheckRefusesOnlyVersionsBelowSix) {
  // With no version recorded the check passes.
  EXPECT_TRUE(CheckBrowser());  // no version recorded
  struct Case { const char* version; bool supported; };
  // "11.0.9600" passes while "5.50.4807" fails, so the check is no plain text comparison; an empty
  // version is refused.
  const Case kCases[] = {{"5.50.4807", false}, {"6.0.2900", true}, {"11.0.9600", true}, {"", false}};
  for (const Case& c : kCases) EXPECT_EQ(BrowserVersionSupported(c.version), c.supported) << c.version;
  // Recording a version below six makes CheckBrowser refuse and show a message containing "too
  // old".
  platform::RegSetString(platform::RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", "Version",
                         "5.50.4807");
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  EXPECT_FALSE(CheckBrowser());
  EXPECT_NE(host_.Frontend().LastMessage().find("too old"), std::string::npos);
}

}  // namespace
