/*
 * Gives each test its own temporary prefix with a server already started in its "data1" folder,
 * and hands out logged-on object-model connections to it. SetUp must run before StartServer or
 * Connect, since both rely on prefix_. The fixture owns every connection in connections_, so the
 * pointers Connect returns stay valid until the fixture is destroyed.
 */
#include "peers/console/objectmodel/tests/server_fixture.h"

#include <stdlib.h>

namespace harrow_test {

void ServerFixture::SetUp() {
  prefix_ = std::make_unique<qorv::testing::TempPrefix>("harrow_e2e");
  ASSERT_TRUE(prefix_->ok());
  // Set before the server is started, with the 1 overwriting any LANG value already present.
  setenv("LANG", "en_US.UTF-8", 1);
  StartServer(server_, "data1");
}

void ServerFixture::StartServer(qorv_test::ServerProcess& server, const std::string& folder,
                                const std::vector<std::string>& extraArgs) {
  std::string error;
  // ASSERT_TRUE in a void helper returns only from this helper, so the caller carries on after a
  // failed start.
  ASSERT_TRUE(server.Start((prefix_->path() / folder).string(), extraArgs, error)) << error;
}

SFCServer* ServerFixture::Connect(qorv_test::ServerProcess& server, const std::string& host,
                                  const std::string& user, const std::string& password) {
  auto connection = std::make_unique<SFCServer>();
  // On failure the unique_ptr drops the connection and null comes back after a non-fatal failure,
  // so callers must check for null.
  if (!connection->Connect(host, server.port())) {
    ADD_FAILURE() << "connect: " << SFCObject::GetLastError();
    return nullptr;
  }
  // Startup runs only after Login succeeds, and either failure is reported under "login".
  if (!connection->Login(user, password) || !connection->Startup()) {
    ADD_FAILURE() << "login: " << SFCObject::GetLastError();
    return nullptr;
  }
  connections_.push_back(std::move(connection));
  return connections_.back().get();
}

}  // namespace harrow_test
