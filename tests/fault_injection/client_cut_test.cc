// The client end against a server that breaks off: for each kind of exchange the peer
// plays the whole server side but stops after every possible number of bytes, then
// closes. Every cut must end in the failure the caller can handle (0 with an error
// text, or the connection-lost exception), never a crash, a hang or a success, with
// nothing left in the ServerQueue once the caller disconnects, and no local file that
// looks like a finished download. A second table answers with corrupt data instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scripted_peer.h"
#include "tests/support/temp_prefix.h"
#include "transport/codec/crc32.h"
#include "transport/codec/scrambler.h"
#include "transport/nqrpc.h"
#include "transport/testing_hooks.h"

namespace {

using qorv::testing::Frame;
using qorv::testing::ScriptedPeer;

// One step of the server's side of an exchange.
struct Step {
  enum Kind { kReadFrame, kReadRaw, kSend } kind;
  std::string bytes;  // kSend
  size_t count = 0;   // kReadRaw
};
using Exchange = std::vector<Step>;

Step ReadFrame() {
  return {Step::kReadFrame, "", 0};
}
Step ReadRaw(size_t count) {
  return {Step::kReadRaw, "", count};
}
Step Send(std::string bytes) {
  return {Step::kSend, std::move(bytes), 0};
}

size_t ServerBytes(const Exchange& exchange) {
  size_t total = 0;
  for (const Step& step : exchange) total += step.bytes.size();
  return total;
}

// Scripts `exchange`, sending only its first `cut` server bytes, then closing.
void Script(ScriptedPeer& peer, const Exchange& exchange, size_t cut) {
  size_t sent = 0;
  for (const Step& step : exchange) {
    switch (step.kind) {
      case Step::kReadFrame:
        peer.ReadFrame();
        break;
      case Step::kReadRaw:
        peer.ReadRaw(step.count);
        break;
      case Step::kSend: {
        size_t n = std::min(step.bytes.size(), cut - sent);
        if (n > 0) peer.SendRaw(step.bytes.substr(0, n));
        sent += n;
        if (n < step.bytes.size()) {
          peer.Close();
          return;
        }
        break;
      }
    }
  }
  peer.Close();
}

const Exchange kVersion{ReadFrame(), Send(Frame("1~~6.0"))};

Exchange Then(Exchange first, const Exchange& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// What a client operation ended in.
struct Outcome {
  int result = 0;
  bool lost = false;  // the connection-lost exception
  std::string error;
};

class ClientCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.emplace("qorv_cut");
    ASSERT_TRUE(prefix_->ok());
    folder_ = prefix_->path().string();
    nqrpc::testing::SetNotifierWaitDivisor(100);
  }
  void TearDown() override {
    nqrpc::testing::SetNotifierWaitDivisor(1);
    prefix_.reset();
  }

  // Connects through a version exchange, runs `operation`, disconnects; checks that
  // nothing is left in the ServerQueue.
  Outcome Run(ScriptedPeer& peer, const std::function<int(ConnectDescr*)>& operation) {
    Outcome outcome;
    ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
    if (cd == nullptr) {
      outcome.error = nqrGetLastErrorC(nullptr) != nullptr ? nqrGetLastErrorC(nullptr) : "";
      outcome.result = -1;
      EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
      return outcome;
    }
    try {
      outcome.result = operation(cd);
      const char* text = nqrGetLastErrorC(cd);
      outcome.error = text != nullptr ? text : "";
    } catch (const NqrConnectionLost&) {
      outcome.lost = true;
    }
    nqrDisconnect(cd);
    EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
    return outcome;
  }

  // Every cut of `exchange` after its first `from` server bytes: the operation must
  // fail properly; the uncut exchange must succeed.
  void CutEverywhere(const Exchange& exchange, size_t from,
                     const std::function<int(ConnectDescr*)>& operation,
                     const std::function<void(size_t cut, const Outcome&)>& also = nullptr) {
    size_t total = ServerBytes(exchange);
    for (size_t cut = from; cut <= total; ++cut) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(total) +
                   " server bytes");
      ScriptedPeer peer;
      Script(peer, exchange, cut);
      peer.Start();
      Outcome outcome = Run(peer, operation);
      if (cut == total) {
        EXPECT_EQ(outcome.result, 1) << outcome.error;
        EXPECT_FALSE(outcome.lost);
      } else {
        EXPECT_NE(outcome.result, 1);
        EXPECT_TRUE(outcome.lost || !outcome.error.empty())
            << "a failure without an error text (result " << outcome.result << ")";
      }
      if (also) also(cut, outcome);
      EXPECT_TRUE(peer.WaitClosed(5000));
    }
  }

  std::optional<qorv::testing::TempPrefix> prefix_;
  std::string folder_;
};

TEST_F(ClientCutTest, ConnectVersionReply) {
  size_t total = ServerBytes(kVersion);
  for (size_t cut = 0; cut < total; ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    ScriptedPeer peer;
    Script(peer, kVersion, cut);
    peer.Start();
    EXPECT_EQ(nqrConnect("127.0.0.1", peer.port()), nullptr);
    EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
  }
}

TEST_F(ClientCutTest, CallFrameHeaderAndBody) {
  Exchange exchange = Then(kVersion, {ReadFrame(), Send(Frame("1~~5~~3~~1"))});
  CutEverywhere(exchange, ServerBytes(kVersion), [](ConnectDescr* cd) {
    if (nqrCall(cd, "nqsGetNUsers", nullptr) == 0) return 0;
    int total = 0;
    return nqrGetNextArg_int(&total, cd) != 0 && total == 5 ? 1 : 0;
  });
}

TEST_F(ClientCutTest, LoginReply) {
  size_t hex = codec::ScrambleToHex("secret").size();
  Exchange exchange = Then(kVersion, {ReadFrame(), Send(Frame("1")), ReadRaw(hex), Send(Frame("1")),
                                      ReadFrame(), Send(Frame("1~~6.0"))});
  CutEverywhere(exchange, ServerBytes(kVersion),
                [](ConnectDescr* cd) { return nqrLogin(cd, "admin", "secret"); });
}

TEST_F(ClientCutTest, UploadStatus) {
  std::string local = folder_ + "/up.txt";
  std::ofstream(local) << "hello";
  Exchange exchange =
      Then(kVersion, {ReadFrame(), Send(Frame("1")), ReadFrame(), ReadRaw(5), Send(Frame("1"))});
  CutEverywhere(exchange, ServerBytes(kVersion), [&](ConnectDescr* cd) {
    return nqrSendFile(cd, 8, local.c_str(), "\\up.txt", 0, 0, 1);
  });
}

TEST_F(ClientCutTest, DownloadData) {
  const std::string data = "0123456789abcdef";
  std::string crc = std::to_string(codec::Crc32(data));
  Exchange exchange = Then(kVersion, {ReadFrame(), Send(Frame("1~~16~~" + crc)), Send(Frame("1~~")),
                                      Send(data), ReadFrame()});
  std::string path = folder_ + "/down.txt";
  CutEverywhere(
      exchange, ServerBytes(kVersion),
      [&](ConnectDescr* cd) {
        std::filesystem::remove(path);
        char out[260] = "";
        return nqrGetFileFromServer(cd, "down.txt", nullptr, nullptr, folder_.c_str(), out);
      },
      [&](size_t, const Outcome& outcome) {
        if (outcome.result == 1) {
          std::ifstream in(path, std::ios::binary);
          std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          EXPECT_EQ(got, data);
          return;
        }
        // A failed download must not leave a file under the final name that a
        // caller could take for the finished one.
        EXPECT_FALSE(std::filesystem::exists(path) &&
                     std::filesystem::file_size(path) == data.size())
            << "a failed download left a full-size file";
      });
}

// A sink that records what the notifier hands over.
class Sink : public INotificationSink {
 public:
  int OnEventText(int, const wchar_t* text) override {
    EXPECT_NE(text, nullptr);
    texts.fetch_add(1);
    return 1;
  }
  void OnEvent(int code) override {
    if (code == kNqrEventInvalidSocket)
      invalid.fetch_add(1);
    else
      plain.fetch_add(1);
  }
  std::atomic<int> texts{0}, plain{0}, invalid{0};
};

TEST_F(ClientCutTest, NotifierLine) {
  const std::string lines = "user_created\tAlice\npw_cleared\norganizationchanged\n";
  for (size_t cut = 0; cut <= lines.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    ScriptedPeer events;
    if (cut > 0) events.SendRaw(lines.substr(0, cut));
    events.Close();
    events.Start();
    ScriptedPeer peer;
    Script(peer, Then(kVersion, {ReadFrame(), Send(Frame("1~~" + std::to_string(events.port())))}),
           SIZE_MAX);
    peer.Start();
    Sink sink;
    ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
    ASSERT_NE(cd, nullptr);
    ASSERT_EQ(nqrInitAdminClientNotifier(cd, &sink), 1);
    // The notifier ends on the closed stream, says "InvalidSocket" and removes cd.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (nqrGetNrOfMadeConnections() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
    EXPECT_EQ(sink.invalid.load(), 1);
    EXPECT_LE(sink.texts.load() + sink.plain.load(), 3);
  }
}

// Answers that are whole but wrong. Each must end in a failure with a text or the
// connection-lost exception, and leave nothing listed.
struct CorruptCase {
  const char* name;
  std::string reply;  // what the server sends after reading the call
  // An empty reply reads as status 0 without a text: the call fails with no text of
  // its own, as a bare "0" does.
  bool textExpected = true;
};

class ClientCorruptTest : public ClientCutTest,
                          public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(ClientCorruptTest, CallFailsCleanly) {
  ScriptedPeer peer;
  Script(peer, Then(kVersion, {ReadFrame(), Send(GetParam().reply)}), SIZE_MAX);
  peer.Start();
  Outcome outcome = Run(peer, [](ConnectDescr* cd) {
    if (nqrCall(cd, "nqsGetNUsers", nullptr) == 0) return 0;
    int a = 0, b = 0, c = 0;
    if (nqrGetNextArg_int(&a, cd) == 0 || nqrGetNextArg_int(&b, cd) == 0 ||
        nqrGetNextArg_int(&c, cd) == 0) {
      return 0;
    }
    return 1;
  });
  EXPECT_NE(outcome.result, 1);
  if (GetParam().textExpected) {
    EXPECT_TRUE(outcome.lost || !outcome.error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ClientCorruptTest,
                         ::testing::Values(CorruptCase{"NonDigitHeader", "abcdefghij1~~1~~2~~3"},
                                           CorruptCase{"NegativeLength", "-0000000011~~1~~2~~3"},
                                           CorruptCase{"HugeLength", "99999999991~~1~~2~~3"},
                                           CorruptCase{"JustOverTheLimit", "0067108865"},
                                           CorruptCase{"LongerThanSent",
                                                       "0000001000"
                                                       "1~~1"},
                                           CorruptCase{"BlankHeader", "          "},
                                           CorruptCase{"MissingFields", Frame("1~~7")},
                                           CorruptCase{"EmptyReply", Frame(""), false},
                                           CorruptCase{"StatusNotANumber", Frame("yes~~1~~2~~3")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientCutTest, DownloadWithAWrongChecksumEveryTime) {
  const std::string data = "payload!";
  std::string wrong = std::to_string(codec::Crc32(data) ^ 1u);
  // The server sends the file three times, each time with a checksum that cannot
  // match, then gives up with a failure text.
  Exchange exchange = Then(kVersion, {ReadFrame(), Send(Frame("1~~8~~" + wrong))});
  for (int i = 0; i < 3; ++i) {
    exchange.push_back(Send(Frame("1~~")));
    exchange.push_back(Send(data));
    exchange.push_back(ReadFrame());  // "0~~CRC"
  }
  exchange.push_back(Send(Frame("0~~CRC")));
  ScriptedPeer peer;
  Script(peer, exchange, SIZE_MAX);
  peer.Start();
  std::string path = folder_ + "/bad.txt";
  Outcome outcome = Run(peer, [&](ConnectDescr* cd) {
    char out[260] = "";
    return nqrGetFileFromServer(cd, "bad.txt", nullptr, nullptr, folder_.c_str(), out);
  });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_NE(outcome.error.find("CRC"), std::string::npos) << outcome.error;
  for (const std::string& frame : peer.frames()) {
    if (frame != "0~~CRC") {
      EXPECT_EQ(frame.rfind("nqr", 0), 0u) << frame;  // never the final "1~~"
    }
  }
}

}  // namespace
