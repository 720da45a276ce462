// Uploads and downloads on the request connection: wire order, the size sign rule,
// CRC retransmissions and the failures, against a scripted peer.
#include "transport/nqrpc.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/messages.h"
#include "transport/codec/crc32.h"
#include "transport/testing_hooks.h"
#include "transport/tests/transport_fixture.h"

namespace nqrpc_test {
namespace {

namespace fs = std::filesystem;

std::string Content(size_t size) {
  std::string bytes(size, '\0');
  // The bytes are a fixed pattern that does not repeat over short spans, so a misplaced or
  // repeated piece changes the CRC. For example, i = 1 gives 7919 & 0xFF = 239.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
  return bytes;
}

// The CRC as an unsigned decimal, the form uploads send. Signed below gives the int32 form that
// download replies use, so 0xFFFFFFFF becomes "4294967295" here and "-1" there.
std::string Unsigned(uint32_t value) {
  return std::to_string(value);
}
std::string Signed(uint32_t value) {
  return std::to_string(static_cast<int32_t>(value));
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class FileTransferTest : public TransportTest {
 protected:
  // Uses EXPECT, not ASSERT, so a failed connect still returns the null descriptor to the caller.
  ConnectDescr* Start(ScriptedPeer& peer) {
    peer.Start();
    ConnectDescr* cd = Connect(peer);
    EXPECT_NE(cd, nullptr);
    return cd;
  }
  // A file under drive C of the test prefix, and its Windows-style name.
  std::string PutFile(const std::string& name, const std::string& bytes) {
    WriteFile(folder() / "drive_c" / "up" / name, bytes);
    return "C:\\up\\" + name;
  }
  // What the temporary folder (where downloads go) holds, by name.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Only single-name lists are compared, so the unordered iteration does not matter.
    for (const auto& entry : fs::directory_iterator(folder() / "tmp")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

// ---- Upload ----

TEST_F(FileTransferTest, UploadWireOrder) {
  // The request frame carries the remote name, size and unsigned CRC. After the server's "1", the
  // client sends "1~~" and then every byte, and the server's final "1" ends the upload. The peer
  // reads the 150000 bytes as one stretch.
  const std::string bytes = Content(150000);  // three pieces of at most 64 KiB
  const uint32_t crc = codec::Crc32(bytes);
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1").ReadFrame().ReadRaw(bytes.size()).SendFrame("1");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrSendFile(cd, 8, PutFile("data.bin", bytes).c_str(), "data.bin", 0, 0, 1), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqrReceiveFileFromServer~~8~~data.bin~~150000~~" + Unsigned(crc));
  EXPECT_EQ(peer.frames().at(2), "1~~");
  EXPECT_EQ(peer.raws().at(0), bytes);
}

TEST_F(FileTransferTest, UploadThatMayNotReplaceSendsTheNegatedSize) {
  const std::string bytes = Content(1000);
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1").ReadFrame().ReadRaw(1000).SendFrame("1~~ok");
  ConnectDescr* cd = Start(peer);
  // When the last argument is 0, the size is sent negated as an unsigned number: 0u - 1000u gives
  // "4294966296".
  EXPECT_EQ(nqrSendFile(cd, 8, PutFile("a.txt", bytes).c_str(), "a.txt", 0, 0, 0), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqrReceiveFileFromServer~~8~~a.txt~~" + Unsigned(0u - 1000u) +
                                     "~~" + Unsigned(codec::Crc32(bytes)));
}

// A "0~~" verdict makes the client send "1~~" and all the bytes again. Three transmissions mean
// five frames in all.
TEST_F(FileTransferTest, UploadIsSentAgainOnCrc) {
  const std::string bytes = Content(70000);
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1");
  for (int i = 0; i < 2; ++i) peer.ReadFrame().ReadRaw(bytes.size()).SendFrame("0~~crc");
  peer.ReadFrame().ReadRaw(bytes.size()).SendFrame("1");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrSendFile(cd, 8, PutFile("b.bin", bytes).c_str(), "b.bin", 0, 0, 1), 1);
  ASSERT_TRUE(peer.WaitDone());
  ASSERT_EQ(peer.raws().size(), 3u);
  for (const std::string& raw : peer.raws()) EXPECT_EQ(raw, bytes);
  EXPECT_EQ(peer.frames().size(), 5u);  // version, request, three "1~~"
}

// Three CRC verdicts end the upload with 0 and the exact text "CRC:  Error.", which has two
// spaces. The peer scripts no fourth round, and the frame count shows none was attempted.
TEST_F(FileTransferTest, UploadGivesUpAfterThreeTransmissions) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1");
  for (int i = 0; i < 3; ++i) peer.ReadFrame().ReadRaw(10).SendFrame("0~~CRC");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrSendFile(cd, 8, PutFile("c.bin", Content(10)).c_str(), "c.bin", 0, 0, 1), 0);
  EXPECT_STREQ(nqrGetLastErrorC(cd), "CRC:  Error.");
  ASSERT_TRUE(peer.WaitDone());
  nqrDisconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  EXPECT_EQ(peer.raws().size(), 3u);
  EXPECT_EQ(peer.frames().size(), 5u);  // and no fourth transmission
}

TEST_F(FileTransferTest, UploadOfAnEmptyFile) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1").ReadFrame().SendFrame("1");
  ConnectDescr* cd = Start(peer);
  // An empty file is announced with size 0 and CRC 0. "1~~" is still sent, but no raw bytes
  // follow.
  EXPECT_EQ(nqrSendFile(cd, 8, PutFile("empty", "").c_str(), "empty", 0, 0, 1), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqrReceiveFileFromServer~~8~~empty~~0~~0");
  EXPECT_EQ(peer.frames().at(2), "1~~");
}

TEST_F(FileTransferTest, UploadFailures) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~no room").ReadFrame().SendFrame("0~~disk full");
  ConnectDescr* cd = Start(peer);
  // A missing local file fails with message 11208 before anything is sent, so the peer's first
  // scripted reply goes to the next call.
  EXPECT_EQ(nqrSendFile(cd, 8, "C:\\up\\missing.bin", "missing.bin", 0, 0, 1), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11208));
  std::string local = PutFile("d.bin", "");
  EXPECT_EQ(nqrSendFile(cd, 8, local.c_str(), "d.bin", 0, 0, 1), 0);
  // The text after "0~~" in the server's reply to the request becomes the error as it stands.
  EXPECT_STREQ(nqrGetLastErrorC(cd), "no room");
  // Without the announcing call: "1~~", no bytes, then the server's verdict.
  EXPECT_EQ(nqrSendFile(cd, 8, local.c_str(), "d.bin", 0, 1, 1), 0);
  // A failing verdict after the bytes gets ":  Error." appended. Frame 2 is this call's "1~~",
  // with no request frame before it.
  EXPECT_STREQ(nqrGetLastErrorC(cd), "disk full:  Error.");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(2), "1~~");
}

// ---- Download ----

TEST_F(FileTransferTest, DownloadWireOrderAndPath) {
  const std::string bytes = Content(100000);
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~" + std::to_string(bytes.size()) + "~~" + Signed(codec::Crc32(bytes)))
      .SendFrame("1~~")
      .SendRaw(bytes)
      .ReadFrame();
  ConnectDescr* cd = Start(peer);
  fs::create_directories(folder() / "drive_c" / "dl");
  char outPath[260];
  // A null second argument is sent as "-". The server answers "1~~size~~signed CRC", then "1~~"
  // and the bytes, and the client accepts with "1~~". The folder "C:\dl\" already ends in a
  // backslash, so none is added.
  EXPECT_EQ(nqrGetFileFromServer(cd, "r.bin", nullptr, "l.bin", "C:\\dl\\", outPath), 1);
  EXPECT_STREQ(outPath, "C:\\dl\\l.bin");  // no second backslash
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqrSendFileToClient~~r.bin~~-");
  EXPECT_EQ(peer.frames().at(2), "1~~");
  EXPECT_EQ(ReadFile(folder() / "drive_c" / "dl" / "l.bin"), bytes);
}

TEST_F(FileTransferTest, DownloadUnderTheRemoteNameInTheGivenOrTemporaryFolder) {
  const std::string local = (folder() / "dl").string();  // no trailing separator
  fs::create_directories(local);
  struct Case {
    const char* localFolder;
    fs::path path;  // one kind of separator
  };
  // A null folder puts the file in the temporary folder, and a folder without a trailing separator
  // gets one. Either way a null local name means the remote name is used.
  const Case kCases[] = {{nullptr, folder() / "tmp" / "abc.txt"},
                         {local.c_str(), fs::path(local) / "abc.txt"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ScriptedPeer peer;
    AnswerVersion(peer)
        .ReadFrame()
        .SendFrame("1~~3~~" + Signed(codec::Crc32("abc")))
        .SendFrame("1~~")
        .SendRaw("abc")
        .ReadFrame();
    ConnectDescr* cd = Start(peer);
    char outPath[260];
    EXPECT_EQ(nqrGetFileFromServer(cd, "abc.txt", "logs", nullptr, c.localFolder, outPath), 1);
    EXPECT_EQ(fs::path(outPath), c.path);
    EXPECT_EQ(ReadFile(outPath), "abc");
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.frames().at(1), "nqrSendFileToClient~~abc.txt~~logs");
    nqrDisconnect(cd);  // the next case connects to its own peer
  }
}

TEST_F(FileTransferTest, DownloadAsksAgainOnCrcMismatch) {
  const std::string bytes = Content(40000);  // two pieces of at most 32 KiB
  std::string damaged = bytes;
  // Flipping one bit in one byte changes the CRC. The client answers "0~~CRC", the server sends
  // the bytes again after "1~~", and the client's final "1~~" accepts the good copy.
  damaged[12345] ^= 0x40;
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~40000~~" + Signed(codec::Crc32(bytes)))
      .SendFrame("1~~")
      .SendRaw(damaged)
      .ReadFrame()
      .SendFrame("1~~")
      .SendRaw(bytes)
      .ReadFrame();
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_EQ(nqrGetFileFromServer(cd, "x", nullptr, nullptr, nullptr, outPath), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(2), "0~~CRC");
  EXPECT_EQ(peer.frames().at(3), "1~~");
  EXPECT_EQ(ReadFile(outPath), bytes);
}

TEST_F(FileTransferTest, DownloadThatMayNotReplaceAnExistingFile) {
  WriteFile(folder() / "tmp" / "keep.txt", "old");
  ScriptedPeer peer;
  // A negative size, here 0u - 3u sent as "4294967293", forbids replacing a file. keep.txt exists,
  // so the call fails with message 11237 and the path, the old content stays, and the client sends
  // no answer frame.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~" + Unsigned(0u - 3u) + "~~" +
                                            Signed(codec::Crc32("new")));
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_EQ(nqrGetFileFromServer(cd, "keep.txt", nullptr, nullptr, nullptr, outPath), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11237) + ": " + outPath);
  EXPECT_EQ(ReadFile(folder() / "tmp" / "keep.txt"), "old");
  ASSERT_TRUE(peer.WaitDone());
  nqrDisconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  EXPECT_EQ(peer.stream(),
            Frame("nqrGetServerVersion") + Frame("nqrSendFileToClient~~keep.txt~~-"));
}

// The same negative size is allowed when no file of that name exists yet.
TEST_F(FileTransferTest, DownloadWithNegativeSizeOfANewFile) {
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~" + Unsigned(0u - 3u) + "~~" + Signed(codec::Crc32("new")))
      .SendFrame("1~~")
      .SendRaw("new")
      .ReadFrame();
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_EQ(nqrGetFileFromServer(cd, "fresh.txt", nullptr, nullptr, nullptr, outPath), 1);
  EXPECT_EQ(ReadFile(outPath), "new");
}

struct DownloadFailureCase {
  const char* opening;  // the server's frame where "1~~" belongs
  const char* error;
};

class DownloadFailures : public FileTransferTest,
                         public ::testing::WithParamInterface<DownloadFailureCase> {};

TEST_P(DownloadFailures, SetTheErrorText) {
  ScriptedPeer peer;
  // The opening must be exactly "1~~". "0~~text" uses the text as the error, and anything else,
  // including "1~~x", gives the fixed ReceiveFile error.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~3~~0").SendFrame(GetParam().opening);
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_EQ(nqrGetFileFromServer(cd, "f", nullptr, nullptr, nullptr, outPath), 0);
  EXPECT_STREQ(nqrGetLastErrorC(cd), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, DownloadFailures,
    ::testing::Values(DownloadFailureCase{"0~~gone", "gone:  Error."},
                      DownloadFailureCase{"2~~", "Unexpected Error in ReceiveFile:  Error."},
                      DownloadFailureCase{"1~~x", "Unexpected Error in ReceiveFile:  Error."}));

TEST_F(FileTransferTest, PeerClosingDuringTheBytesIsALostConnection) {
  ScriptedPeer peer;
  // 100 bytes are announced, but only the 5 of "short" arrive before the close, so the download
  // throws NqrConnectionLost.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~100~~0").SendFrame("1~~").SendRaw("short").Close();
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_THROW(nqrGetFileFromServer(cd, "f", nullptr, nullptr, nullptr, outPath),
               NqrConnectionLost);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)),
            common::MessageText(11227) + ": " + common::ErrorTextForCode(10054));
}

// Downloads are written to an unnamed file where the file system allows it, else to a
// named side file; either way a failed one keeps the old file and leaves nothing.
class PartialFiles : public FileTransferTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // The parameter switches between unnamed and named partial files. TearDown sets it back to
    // true so it does not carry into later tests.
    nqrpc::testing::SetUnnamedPartialFiles(GetParam());
  }
  void TearDown() override {
    nqrpc::testing::SetUnnamedPartialFiles(true);
    FileTransferTest::TearDown();
  }
};

TEST_P(PartialFiles, FailedDownloadKeepsTheFileThatWasThereAndLeavesNoPiece) {
  WriteFile(folder() / "tmp" / "f", "precious old content");
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~100~~0").SendFrame("1~~").SendRaw("short").Close();
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  EXPECT_THROW(nqrGetFileFromServer(cd, "f", nullptr, nullptr, nullptr, outPath),
               NqrConnectionLost);
  EXPECT_EQ(ReadFile(folder() / "tmp" / "f"), "precious old content");
  // After the failure, the temporary folder holds only the original "f", with nothing left of the
  // partial download.
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

TEST_P(PartialFiles, GoodDownloadAfterACrcMismatchReplacesTheFile) {
  WriteFile(folder() / "tmp" / "f", "old");
  const std::string data = Content(70000);
  ScriptedPeer peer;
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~70000~~" + Signed(codec::Crc32(data)))
      .SendFrame("1~~")
      .SendRaw(Content(69999) + "x")
      .ReadFrame()
      .SendFrame("1~~")
      .SendRaw(data)
      .ReadFrame();
  ConnectDescr* cd = Start(peer);
  char outPath[260];
  ASSERT_EQ(nqrGetFileFromServer(cd, "f", nullptr, nullptr, nullptr, outPath), 1);
  ASSERT_TRUE(peer.WaitDone()) << peer.error();
  EXPECT_EQ(ReadFile(folder() / "tmp" / "f"), data);
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

INSTANTIATE_TEST_SUITE_P(UnnamedOrNamed, PartialFiles, ::testing::Bool());

// A downloading process killed mid-file leaves the old file and nothing beside it.
TEST_F(FileTransferTest, KilledDownloadLeavesNoPiece) {
  WriteFile(folder() / "tmp" / "f", "precious old content");
  std::atomic<bool> bytesSent{false};
  ScriptedPeer peer;
  // Half of the announced 100000 bytes are sent, then bytesSent is set on the peer's thread and
  // the peer holds the socket open, so the child is still mid-file when it is killed.
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~100000~~0")
      .SendFrame("1~~")
      .SendRaw(Content(50000))
      .Run([&] { bytesSent = true; })
      .WaitRelease();
  peer.Start();
  // The peer was started before fork, and its thread runs only in the parent. The child connects
  // to it like any client, and _exit skips the copied test framework's exit handlers.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ConnectDescr* cd = nqrConnect("127.0.0.1", peer.port());
    char outPath[260];
    if (cd != nullptr) nqrGetFileFromServer(cd, "f", nullptr, nullptr, nullptr, outPath);
    _exit(0);
  }
  // Waits up to 500 × 10 ms for the peer to have sent its bytes. bytesSent is atomic because the
  // peer's thread writes it.
  for (int i = 0; i < 500 && !bytesSent; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Time for the child to take the bytes it was sent and write them.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(child, SIGKILL);
  int status = 0;
  // waitpid reaps the child before the peer is released. Its status must show death by signal, and
  // the old file must be the only entry left.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  peer.Release();
  EXPECT_TRUE(bytesSent);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(folder() / "tmp" / "f"), "precious old content");
  EXPECT_EQ(Names(), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace nqrpc_test
