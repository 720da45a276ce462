// What the transport's tests share: a per-test QORV_PREFIX and TMPDIR, descriptors
// that are disconnected at the end of each test, and the version answer every
// connect expects.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scripted_peer.h"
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
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "nqrpc_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "tmp");
    setenv("QORV_PREFIX", folder_.c_str(), 1);
    setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
  }

  void TearDown() override {
    for (ConnectDescr* cd : opened_) nqrDisconnect(cd);  // 0 for ones already gone
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // nqrConnect, remembered for TearDown.
  ConnectDescr* Connect(const ScriptedPeer& peer, const char* host = "127.0.0.1") {
    ConnectDescr* cd = nqrConnect(host, peer.port());
    if (cd != nullptr) opened_.push_back(cd);
    return cd;
  }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::vector<ConnectDescr*> opened_;
};

}  // namespace nqrpc_test
