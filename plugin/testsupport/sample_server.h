// A QorvServer of the test's own with sample data, logged on as "admin", with its
// CServerEnv and an IServerContext over them, next to the host with the plug-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/tests/server_fixture.h"
#include "plugin/framework/server_context.h"
#include "plugin/testsupport/sample_data.h"
#include "plugin/testsupport/plugin_host.h"

namespace plugin_test {

// An IServerContext over a connection the test made. The server node is the test's
// (may be null); SetFirstLogin is recorded.
class TestServerContext : public IServerContext {
 public:
  TestServerContext(SFCServer* server, CServerEnv* env, std::string host, unsigned port)
      : server_(server), env_(env), host_(std::move(host)), port_(port) {}

  SFCServer* GetServer() override { return server_; }
  SFCOrganization* GetRootOrganization() override;
  CServerEnv* GetServerEnv() override { return env_; }
  int GetLoginResult() const override;
  CPluginNode* GetServerNode() override { return node_; }
  std::string GetHostName() const override { return host_; }
  unsigned GetPort() const override { return port_; }
  void SetFirstLogin(const std::string& user, const std::string& password) override {
    firstUser = user;
    firstPassword = password;
  }

  void SetServerNode(CPluginNode* node) { node_ = node; }
  std::string firstUser, firstPassword;

 private:
  SFCServer* server_;
  CServerEnv* env_;
  CPluginNode* node_ = nullptr;
  std::string host_;
  unsigned port_;
};

// A QorvServer with the sample data, a logged-on connection (`server`), its
// environment (`env`), the context over them (`context`), and the host with the
// plug-in loaded (`host`).
class PluginServerFixture : public harrow_test::ServerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  SFCServer* server = nullptr;
  std::unique_ptr<CServerEnv> env;
  std::unique_ptr<TestServerContext> context;
  PluginHost host;
};

}  // namespace plugin_test
