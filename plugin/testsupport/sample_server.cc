/*
 * TestServerContext answers the root organization and login result from the connection the test
 * made, giving null and 0 without one. The fixture's SetUp starts the test server, connects,
 * stores the sample data, builds the environment and context over the connection, and starts the
 * plugin host last; it stops at the first failure.
 */
#include "plugin/testsupport/sample_server.h"

#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace plugin_test {

SFCOrganization* TestServerContext::GetRootOrganization() {
  return server_ ? server_->GetMyOrganization() : nullptr;
}

int TestServerContext::GetLoginResult() const { return server_ ? server_->GetLoginResult() : 0; }

void PluginServerFixture::SetUp() {
  ServerFixture::SetUp();
  // Nothing more is built when the base fixture failed.
  if (HasFatalFailure()) return;
  server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  std::string error;
  ASSERT_TRUE(AddSampleData(server, error)) << error;
  env = std::make_unique<CServerEnv>(server);
  context = std::make_unique<TestServerContext>(server, env.get(), "127.0.0.1", server_.port());
  ASSERT_TRUE(host.Start(error)) << error;
}

void PluginServerFixture::TearDown() {
  // env exists only when SetUp got that far; it is marked deleted here and freed with the fixture.
  if (env) env->SetDeleted();
}

}  // namespace plugin_test
