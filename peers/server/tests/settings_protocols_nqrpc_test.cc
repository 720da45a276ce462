// The protocol settings files through the real client transport, as the server stub
// uses them: fetch the file, change the local copy, send it back, let the server take
// it over, fetch it again; a file the server cannot use is refused at take-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "peers/server/tests/server_test_support.h"
#include "platform/profile.h"
#include "transport/nqrpc.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Talks to the server through the nqr client calls rather than TestClient. cd_ is the connection
// handle, released in TearDown unless a test already disconnected and cleared it.
class ProtocolFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Connect(); }
  void TearDown() override {
    if (cd_) nqrDisconnect(cd_);
  }
  void Connect() {
    cd_ = nqrConnect("127.0.0.1", server_.port());
    ASSERT_NE(cd_, nullptr);
    ASSERT_NE(nqrLogin(cd_, "admin", "secret"), 0) << nqrGetLastErrorC(cd_);
  }
  // Fetches `name` as the stub does; "" when the server has no such file.
  std::string Fetch(const std::string& name) {
    char path[1024] = {};
    // On success path holds the local copy's path; a failed fetch returns "" so callers can tell
    // "no file" from a file.
    if (!nqrGetFileFromServer(cd_, name.c_str(), nullptr, nullptr, nullptr, path)) return "";
    return path;
  }
  bool Send(const std::string& local, const std::string& name) {
    // Only a return of exactly 1 counts as sent; the other arguments stay the same for every file.
    return nqrSendFile(cd_, 8, local.c_str(), name.c_str(), 0, 0, 1) == 1;
  }
  bool Call(const char* function) { return nqrCall(cd_, function, nullptr) == 1; }
  // Local copies sit beside the data folder, in the test's temp folder, so the test edits its own
  // copy and never the server's file.
  std::string LocalCopy(const std::string& name) { return server_.data_dir() + "/../" + name; }

  TestServer server_;
  ConnectDescr* cd_ = nullptr;
};

TEST_F(ProtocolFilesTest, TcpIpFileGoesRoundTripAndSurvivesRestart) {
  std::string local = LocalCopy("tcpip.ini");
  // A fresh server has written no settings file yet, or the defaults.
  std::string fetched = Fetch("tcpip.ini");
  // An empty fetch means there is no file yet, and the test builds one from nothing. A fetched
  // file must show the server disabled, and it becomes the starting copy.
  if (!fetched.empty()) {
    EXPECT_EQ(platform::GetProfileString(fetched, "Server", "Enabled", "?"), "No");
    fs::copy_file(fetched, local, fs::copy_options::overwrite_existing);
  }
  platform::WriteProfileString(local, "Server", "Enabled", "Yes");
  platform::WriteProfileString(local, "IP1", "Address", "10.0.0.5");
  platform::WriteProfileString(local, "IP1", "StartingPort", "2000");
  platform::WriteProfileString(local, "IP1", "EndingPort", "2010");
  platform::WriteProfileString(local, "IP1", "Enabled", "Yes");
  platform::WriteProfileString(local, "IP1", "PacketSize", "4096");
  ASSERT_TRUE(Send(local, "tcpip.ini")) << nqrGetLastErrorC(cd_);
  // Sending only delivers the file. nqsServerUpdatePorts is the take-over step, and the refusal
  // test shows that bad files are caught there.
  ASSERT_TRUE(Call("nqsServerUpdatePorts")) << nqrGetLastErrorC(cd_);

  // cd_ is cleared right after the disconnect so TearDown cannot disconnect it a second time if
  // Connect fails below.
  nqrDisconnect(cd_);
  cd_ = nullptr;
  server_.Restart();
  Connect();
  fetched = Fetch("tcpip.ini");
  ASSERT_FALSE(fetched.empty()) << nqrGetLastErrorC(cd_);
  EXPECT_EQ(platform::GetProfileString(fetched, "Server", "Enabled", ""), "Yes");
  EXPECT_EQ(platform::GetProfileString(fetched, "IP1", "Address", ""), "10.0.0.5");
  EXPECT_EQ(platform::GetProfileInt(fetched, "IP1", "EndingPort", 0), 2010);
}

TEST_F(ProtocolFilesTest, TakeOverRefusesUnusableFiles) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
    const char* update;
  };
  // Every case writes the same base keys and then sets one bad key. The bad keys are a port past
  // 65535, a port of 0, a watch path climbing out with .., a drive path, an absolute path, and an
  // oversized port count.
  const Case cases[] = {
      {"tcpip.ini", "IP1", "EndingPort", "70000", "nqsServerUpdatePorts"},
      {"tcpip.ini", "IP1", "StartingPort", "0", "nqsServerUpdatePorts"},
      {"folder.ini", "Server", "Path0", "..\\outside", "nqsUpdateWatchPath"},
      {"folder.ini", "Server", "Path0", "C:\\Windows", "nqsUpdateWatchPath"},
      {"folder.ini", "Server", "Path0", "/etc", "nqsUpdateWatchPath"},
      {"modem.ini", "Server", "ComPortTotal", "100000", "nqsServerUpdateComPorts"},
  };
  for (const Case& c : cases) {
    std::string local = LocalCopy(c.file);
    // Removing the local file first keeps a key from the previous case from carrying over.
    fs::remove(local);
    platform::WriteProfileString(local, "Server", "Enabled", "Yes");
    platform::WriteProfileString(local, "Server", "NumPaths", "1");
    platform::WriteProfileString(local, "IP1", "Address", "10.0.0.5");
    platform::WriteProfileString(local, "IP1", "StartingPort", "2000");
    platform::WriteProfileString(local, "IP1", "EndingPort", "2010");
    platform::WriteProfileString(local, c.section, c.key, c.value);
    ASSERT_TRUE(Send(local, c.file)) << nqrGetLastErrorC(cd_);
    EXPECT_FALSE(Call(c.update)) << c.file << " " << c.key << "=" << c.value;
    EXPECT_STRNE(nqrGetLastErrorC(cd_), "");
  }
  // The refused ..\outside path must not have created a folder beside the data folder.
  EXPECT_FALSE(fs::exists(server_.data_dir() + "/../outside"));
}

TEST_F(ProtocolFilesTest, WatchedFoldersAreCreatedInsideTheDataFolder) {
  std::string local = LocalCopy("folder.ini");
  platform::WriteProfileString(local, "Server", "Enabled", "Yes");
  platform::WriteProfileString(local, "Server", "TimeOut", "7");
  platform::WriteProfileString(local, "Server", "NumPaths", "2");
  // Both separators are used: the backslash path and the slash path must each become nested
  // folders under the data folder.
  platform::WriteProfileString(local, "Server", "Path0", "Watch\\Sales");
  platform::WriteProfileString(local, "Server", "Path1", "Watch/Support");
  ASSERT_TRUE(Send(local, "folder.ini"));
  ASSERT_TRUE(Call("nqsUpdateWatchPath")) << nqrGetLastErrorC(cd_);
  EXPECT_TRUE(fs::is_directory(server_.data_dir() + "/Watch/Sales"));
  EXPECT_TRUE(fs::is_directory(server_.data_dir() + "/Watch/Support"));
}

TEST_F(ProtocolFilesTest, ModemDetectionWritesTheModemFile) {
  ASSERT_TRUE(Call("nqsAutoDetectModems")) << nqrGetLastErrorC(cd_);
  std::string fetched = Fetch("modem.ini");
  ASSERT_FALSE(fetched.empty());
  // -1 as the fallback makes a missing key fail the check below.
  int total = platform::GetProfileInt(fetched, "Server", "ComPortTotal", -1);
  EXPECT_GE(total, 0);
  // Ports are listed but never probed: none claims a modem.
  for (int n = 1; n <= total; ++n) {
    EXPECT_EQ(
        platform::GetProfileString(fetched, "Server", "COM" + std::to_string(n) + "Speed", ""),
        "nomodem");
  }
  // The take-over that follows must accept the file exactly as detection wrote it.
  EXPECT_EQ(platform::GetProfileInt(fetched, "Server", "TimeOut", 0), 30);
  EXPECT_TRUE(Call("nqsServerUpdateComPorts")) << nqrGetLastErrorC(cd_);
}

}  // namespace
}  // namespace qorv::server::testing
