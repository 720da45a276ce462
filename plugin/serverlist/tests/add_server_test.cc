// The add-server command end to end on the scripted front end: the new-server sheet,
// the login, the new server node logged on with the credentials handed over, and the
// profile entries; a server that is listed already is shown, not added twice.
#include "plugin/serverlist/server_enum.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/host/host_services.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverlist/new_server_page.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace {

class AddServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    ASSERT_TRUE(server_.Start((prefix_.path() / "data").string(), {}, error)) << error;
    ASSERT_TRUE(host_.Start(error)) << error;
  }
  // Scripts the new-server sheet (name, this server's port, OK) and the login.
  void ExpectSheetAndLogin(const std::string& name, bool remember) {
    std::string port = std::to_string(server_.port());
    host_.Frontend().Expect([name, port](OstrelWindow& window) {
      ASSERT_EQ(window.WindowKind(), OstrelWindow::Kind::kSheet);
      auto& sheet = static_cast<COstrelPropertySheet&>(window);
      sheet.Page(0)->UserSetText(DlgNewServer::kCtlName, name);
      sheet.Page(0)->UserSetText(DlgNewServer::kCtlPort, port);
      sheet.UserButton(IDOK);
    });
    std::vector<std::pair<int, std::string>> values = {{CDlgLogin::kCtlUser, "admin"},
                                                       {CDlgLogin::kCtlPassword, "secret"}};
    if (remember) values.push_back({CDlgLogin::kCtlRemember, "1"});
    host_.Frontend().Expect(OstrelScriptedFrontend::Dialog(values, IDOK));
  }

  qorv::testing::TempPrefix prefix_{"plugin_addserver"};
  qorv_test::ServerProcess server_;
  plugin_test::PluginHost host_;
};

TEST_F(AddServerTest, NewServerIsLoggedOnWithTheCredentialsHandedOver) {
  ExpectSheetAndLogin("localhost", false);
  ASSERT_EQ(host_.Run("", kCmdAddServer), 1);
  host_.Settle();
  COstrelTreeListItem* node = host_.Node("LOCALHOST");
  ASSERT_NE(node, nullptr);
  auto* context = dynamic_cast<IServerContext*>(node);
  ASSERT_NE(context, nullptr);
  EXPECT_NE(context->GetServer(), nullptr);  // logged on with the password handed over
  EXPECT_EQ(host_.Frontend().Navigations().back(), node->Id());
  EXPECT_EQ(OstrelGetProfileString("CALVARA_LOGINS", "LOCALHOST", ""), "admin");
  EXPECT_EQ(OstrelGetProfileString("CALVARA_STG", StoredPasswordKey("LOCALHOST"), ""), "");
  EXPECT_EQ(ReadServerList().size(), 1u);

  // The same server again: the sheet saves nothing and the existing node is shown.
  host_.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    sheet.Page(0)->UserSetText(DlgNewServer::kCtlName, "LocalHost");
    sheet.UserButton(IDOK);
  });
  ASSERT_EQ(host_.Run("", kCmdAddServer), 1);
  EXPECT_EQ(host_.Root()->ChildCount(), 1u);
  EXPECT_EQ(host_.Frontend().Navigations().back(), node->Id());
}

TEST_F(AddServerTest, KeptPasswordIsStoredEncrypted) {
  ExpectSheetAndLogin("127.0.0.1", true);
  ASSERT_EQ(host_.Run("", kCmdAddServer), 1);
  host_.Settle();
  ASSERT_NE(host_.Node("127.0.0.1"), nullptr);
  std::string stored = OstrelGetProfileString("CALVARA_STG", StoredPasswordKey("127.0.0.1"), "");
  EXPECT_FALSE(stored.empty());
  EXPECT_NE(stored, "secret");
}

}  // namespace
