// What the transport's tests share: a per-test QORV_PREFIX and TMPDIR, descriptors
// that are disconnected at the end of each test, and the version answer every
// connect expects.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scripted_peer.h"
#include "tests/support/temp_prefix.h"
#include "transport/nqrpc.h"

namespace nqrpc_test {

using qorv::testing::Frame;
using qorv::testing::ScriptedPeer;

// The exchange every nqrConnect makes: "nqrGetServerVersion", answered with `version`.
inline ScriptedPeer& AnswerVersion(ScriptedPeer& peer, const std::string& version = "6.0") {
  return peer.ReadFrame().SendFrame("1~~" + version);
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.emplace("nqrpc_test");
    ASSERT_TRUE(prefix_->ok());
  }

  void TearDown() override {
    for (ConnectDescr* cd : opened_) nqrDisconnect(cd);  // 0 for ones already gone
    prefix_.reset();
  }

  // nqrConnect, remembered for TearDown.
  ConnectDescr* Connect(const ScriptedPeer& peer, const char* host = "127.0.0.1") {
    ConnectDescr* cd = nqrConnect(host, peer.port());
    if (cd != nullptr) opened_.push_back(cd);
    return cd;
  }

  const std::filesystem::path& folder() const { return prefix_->path(); }

 private:
  std::optional<qorv::testing::TempPrefix> prefix_;
  std::vector<ConnectDescr*> opened_;
};

}  // namespace nqrpc_test
