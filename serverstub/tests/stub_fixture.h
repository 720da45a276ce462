// What the stub's protocol tests share: a per-test QORV_PREFIX and TMPDIR, descriptors
// disconnected at the end, and the scripted exchanges the transport makes on its own
// (the version question of every connect, a file download).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "serverstub/nqserver.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_prefix.h"
#include "transport/codec/crc32.h"

namespace serverstub_test {

using qorv::testing::ScriptedPeer;

// The exchange every nqrConnect makes: "nqrGetServerVersion", answered with `version`.
inline ScriptedPeer& AnswerVersion(ScriptedPeer& peer, const std::string& version = "6.0") {
  return peer.ReadFrame().SendFrame("1~~" + version);
}

// A download of `content` as the transport asks for it: the "nqrSendFileToClient" call,
// the size and CRC, the opening "1~~", the bytes, and the client's closing "1~~".
inline ScriptedPeer& ServeFile(ScriptedPeer& peer, const std::string& content) {
  return peer.ReadFrame()
      .SendFrame("1~~" + std::to_string(content.size()) + "~~" +
                 std::to_string(static_cast<int32_t>(codec::Crc32(content))))
      .SendFrame("1~~")
      .SendRaw(content)
      .ReadFrame();
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWhole(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.emplace("nqserver_test");
    ASSERT_TRUE(prefix_->ok());
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    nqsSetLastError("", nullptr);
  }

  void TearDown() override {
    for (ConnectDescr* cd : opened_) nqrDisconnect(cd);
    prefix_.reset();
  }

  // Starts the peer and connects to it (the peer must begin with AnswerVersion).
  ConnectDescr* Connect(ScriptedPeer& peer) {
    peer.Start();
    ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
    if (cd != nullptr) opened_.push_back(cd);
    return cd;
  }

  const std::filesystem::path& folder() const { return prefix_->path(); }
  std::filesystem::path temp() const { return prefix_->path() / "tmp"; }

 private:
  std::optional<qorv::testing::TempPrefix> prefix_;
  std::vector<ConnectDescr*> opened_;
};

}  // namespace serverstub_test
