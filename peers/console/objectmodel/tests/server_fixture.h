// A QorvServer of the test's own (data folder, registry prefix, ephemeral port) and
// object-model connections to it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_server.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace harrow_test {

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // A logged-on SFCServer on `server` as "admin" (owned by the fixture). The
  // transport shares one descriptor per host text, so each connection to the same
  // server needs a host text of its own: "127.0.0.1", "localhost", "127.0.0.2"...
  SFCServer* Connect(qorv_test::ServerProcess& server, const std::string& host,
                     const std::string& user = "admin", const std::string& password = "secret");
  // Starts a further server in its own data folder.
  void StartServer(qorv_test::ServerProcess& server, const std::string& folder,
                   const std::vector<std::string>& extraArgs = {});

  std::filesystem::path DataDir() const { return prefix_->path() / "data1"; }

  std::unique_ptr<qorv::testing::TempPrefix> prefix_;
  qorv_test::ServerProcess server_;
  std::vector<std::unique_ptr<SFCServer>> connections_;
};

}  // namespace harrow_test
