// The root node after the console imported a server list: the new servers appear as
// nodes in list order, once, and the nodes already there stay.
#include "plugin/serverlist/server_enum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/server_list_import.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/temp_prefix.h"

namespace {

// Plain plugin node registered under "CServerTI", so the root builds one of these for each list
// entry; the test only compares node identity and list texts.
class FakeServerTI : public CPluginNode {};

TEST(RootNode, ServersOfAnImportedListAppearOnce) {
  qorv::testing::TempPrefix prefix("plugin_root_refresh");
  // Registered before the host starts, so the root's first listing already makes FakeServerTI
  // nodes; it is unregistered at the end of the test.
  OstrelRegisterClass("CServerTI", typeid(FakeServerTI), [] { return std::make_unique<FakeServerTI>(); });
  std::string name = "zeta";
  SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
  plugin_test::PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  ASSERT_EQ(host.ListColumn(""), (std::vector<std::string>{"ZETA"}));
  // Kept so the test can check later that both imports left this same node object in place instead
  // of building a new one.
  COstrelTreeListItem* zeta = host.Root()->Child(0);

  const std::string folder = prefix.path().string();
  // The file holds two entries: "alpha" is new and "zeta" is already listed, so each import may
  // add only ALPHA.
  std::ofstream(prefix.path() / "servers.reg")
      << "Windows Registry Editor Version 5.00\n\n"
         "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1]\n"
         "\"Server\"=\"alpha\"\n\"Port\"=\"1900\"\n\n"
         "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server2]\n"
         "\"Server\"=\"zeta\"\n\"Port\"=\"1900\"\n\n";
  // The same file is imported twice, and the second run must not add duplicates, so the list stays
  // ALPHA, ZETA. Each run scripts the file dialog (open the folder, choose the file) and answers
  // the message box that follows with OK.
  for (int run = 0; run < 2; ++run) {
    host.Frontend().Expect([folder](OstrelWindow& window) {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      dialog.UserOpenFolder(folder);
      dialog.UserChoose("servers.reg");
    });
    host.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
    EXPECT_EQ(host.Run("", kOstrelCommandImportServerList), 1);
    EXPECT_EQ(host.ListColumn(""), (std::vector<std::string>{"ALPHA", "ZETA"})) << "run " << run;
  }
  // ALPHA sorts before ZETA, so the node that was first now sits at index 1.
  EXPECT_EQ(host.Root()->Child(1), zeta);
  // The framework's refresh command reads the list the same way.
  name = "mid";
  // Stored straight into the list without the import; after the refresh MID is placed between
  // ALPHA and ZETA by name.
  SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
  host.Run("", kCmdRefresh);
  EXPECT_EQ(host.ListColumn(""), (std::vector<std::string>{"ALPHA", "MID", "ZETA"}));
  OstrelUnregisterClass("CServerTI");
}

}  // namespace
