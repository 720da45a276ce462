// What the client stub's protocol tests share: a per-test QORV_PREFIX and TMPDIR,
// descriptors disconnected at the end, the version exchange of every connect, and the
// numbered texts of the catalogue the library loads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clientstub/nqclient.h"
#include "platform/message_module.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_prefix.h"

namespace clientstub_test {

using qorv::testing::ScriptedPeer;

// The "nqrGetServerVersion" exchange every nqrConnect makes, answered with `version`.
inline ScriptedPeer& AnswerVersion(ScriptedPeer& peer, const std::string& version) {
  return peer.ReadFrame().SendFrame("1~~" + version);
}

// Message `number` of the English catalogue beside the library, then ": " and `detail`.
inline std::string Numbered(unsigned number, const std::string& detail = "") {
  static const platform::MessageModule module = [] {
    platform::MessageModule m;
    const char* build = std::getenv("QORV_BUILD_DIR");
    m.LoadFile(std::string(build != nullptr ? build : ".") + "/lib/QorvRes.ENU");
    return m;
  }();
  std::string text = module.Text(number);
  return detail.empty() ? text : text + ": " + detail;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.emplace("nqclient_test");
    ASSERT_TRUE(prefix_->ok());
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    nqcStartClient(0);
  }

  void TearDown() override {
    for (ConnectDescr* cd : opened_) nqrDisconnect(cd);
    nqcStopClient();
    prefix_.reset();
  }

  // Starts the peer (its script must begin with AnswerVersion) and connects to it.
  ConnectDescr* Connect(ScriptedPeer& peer) {
    peer.Start();
    ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
    if (cd != nullptr) opened_.push_back(cd);
    return cd;
  }

  // Disconnects `cd` early (to see that nothing more was sent).
  void Disconnect(ConnectDescr* cd) {
    std::erase(opened_, cd);
    nqrDisconnect(cd);
  }

 private:
  std::optional<qorv::testing::TempPrefix> prefix_;
  std::vector<ConnectDescr*> opened_;
};

}  // namespace clientstub_test
