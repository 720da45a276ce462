// The test support itself: the sample server holds what SampleData names, the
// context answers over the logged-on connection, and the plug-in is loaded beside it.
#include "plugin/testsupport/sample_server.h"

#include <gtest/gtest.h>

#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace plugin_test {
namespace {

class SampleServerTest : public PluginServerFixture {};

TEST_F(SampleServerTest, SampleDataContextAndHostAreReady) {
  SFCOrganization* root = context->GetRootOrganization();
  ASSERT_NE(root, nullptr);
  for (const char* name : SampleData::kOrganizations) EXPECT_NE(root->FindNode(name), nullptr) << name;
  for (const auto& user : SampleData::kUsers) EXPECT_NE(root->FindNode(user[0]), nullptr) << user[0];
  EXPECT_EQ(context->GetLoginResult(), 1);
  EXPECT_EQ(context->GetPort(), static_cast<unsigned>(server_.port()));
  EXPECT_EQ(context->GetServerEnv()->IsNotifying(), 1);

  SFCMessageLog log(server->GetConid());
  ASSERT_EQ(log.Refresh(), 1) << SFCObject::GetLastError();
  EXPECT_GE(log.GetCount(), 5);  // one entry per organization and user added

  ASSERT_NE(host.Root(), nullptr);
  EXPECT_EQ(host.Root()->Id(), "Pelloric Servers");
}

}  // namespace
}  // namespace plugin_test
