// TLS end to end: the transport reaches a server that the registry sets up for TLS
// over TLS only (calls, login, events, files), says why when the server cannot be
// trusted or does not speak TLS, and a relay in between sees neither the scrambled
// password nor any request text.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "peers/server/admins.h"
#include "peers/server/tests/recording_sink.h"
#include "peers/server/tests/server_test_support.h"
#include "peers/server/tls.h"
#include "platform/registry.h"
#include "transport/codec/scrambler.h"
#include "transport/nqrpc.h"

namespace qorv::server::testing {
namespace {

using platform::RegRoot;

constexpr char kTlsKey[] = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\TLS\\";

// A socket listening on an ephemeral port of `address`; -1 on failure.
int ListenOn(const char* address, int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  inet_pton(AF_INET, address, &where.sin_addr);
  socklen_t length = sizeof(where);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(where.sin_port);
  return fd;
}

// Passes the bytes of each connection it accepts to 127.0.0.1:`target` and back, and
// keeps a copy of everything that went either way.
class RecordingRelay {
 public:
  RecordingRelay(const char* address, int target) : target_(target) {
    listen_fd_ = ListenOn(address, port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~RecordingRelay() {
    stop_ = true;
    thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
  }
  int port() const { return port_; }
  std::string seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd waiting{listen_fd_, POLLIN, 0};
      if (poll(&waiting, 1, 50) != 1) continue;
      int client = accept(listen_fd_, nullptr, nullptr);
      int server = ConnectLoopback(target_);
      if (client >= 0 && server >= 0) Pass(client, server);
      if (client >= 0) close(client);
      if (server >= 0) close(server);
    }
  }
  void Pass(int client, int server) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    while (!stop_) {
      if (poll(ends, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (ends[i].revents == 0) continue;
        ssize_t n = recv(ends[i].fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.append(buffer, static_cast<size_t>(n));
        }
        if (send(ends[1 - i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) return;
      }
    }
  }

  int target_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string seen_;
  std::thread thread_;
};

// Sets `host` up for TLS in `root`'s hive: its TLS port, a CA file, a pin (each left
// out when 0 or empty).
void SetTls(RegRoot root, const std::string& host, int port, const std::string& ca_file,
            const std::string& pin) {
  std::string key = kTlsKey + host;
  ASSERT_EQ(platform::RegCreateKey(root, key), 0);
  if (port != 0) {
    ASSERT_EQ(platform::RegSetDword(root, key, "Port", static_cast<uint32_t>(port)), 0);
  }
  if (!ca_file.empty()) {
    ASSERT_EQ(platform::RegSetString(root, key, "CAFile", ca_file), 0);
  }
  if (!pin.empty()) {
    ASSERT_EQ(platform::RegSetString(root, key, "Fingerprint", pin), 0);
  }
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TlsTest : public ::testing::Test {
 protected:
  // The server's certificate, and another one that is not the server's.
  struct Certificates {
    explicit Certificates(const std::string& dir) {
      std::string error;
      if (!GenerateSelfSigned(dir + "/server", server_pin, error) ||
          !GenerateSelfSigned(dir + "/other", other_pin, error)) {
        throw std::runtime_error(error);
      }
      server_ca = dir + "/server/QorvServer.crt";
      other_ca = dir + "/other/QorvServer.crt";
    }
    std::string server_pin, other_pin, server_ca, other_ca;
  };

  static ServerOptions TlsOptions(const std::string& dir) {
    ServerOptions options;
    options.tls_port = 0;
    options.tls_cert = dir + "/server/QorvServer.crt";
    options.tls_key = dir + "/server/QorvServer.key";
    return options;
  }

  int tls_port() { return server_.server().tls_port(); }

  // A descriptor whose notifier was stopped is destroyed by the notifier's thread,
  // soon after nqrDisconnect: the next test must not find it by its host.
  void TearDown() override {
    for (int i = 0; i < 500 && nqrGetNrOfMadeConnections() > 0; ++i) usleep(10 * 1000);
    EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
  }

  qorv::testing::TempPrefix certs_dir_{"qorv_tls"};
  Certificates certs_{certs_dir_.path().string()};
  TestServer server_{TlsOptions(certs_dir_.path().string())};
};

TEST_F(TlsTest, CallsLoginEventsAndFilesTravelOverTls) {
  // The user's key names the CA and wins whole over the machine's (a wrong pin); the
  // second host, with no key of the user's, takes the machine's pin.
  SetTls(RegRoot::kCurrentUser, "127.0.0.1", tls_port(), certs_.server_ca, "");
  SetTls(RegRoot::kLocalMachine, "127.0.0.1", tls_port(), "", certs_.other_pin);
  SetTls(RegRoot::kLocalMachine, "localhost", tls_port(), "", certs_.server_pin);
  // Port 1 serves nothing: only the registry's TLS port can answer.
  ConnectDescr* watcher = nqrConnect("127.0.0.1", 1);
  ASSERT_NE(watcher, nullptr) << nqrGetLastErrorC(nullptr);
  char version[32] = {};
  nqrGetServerVersion(watcher, version);
  EXPECT_STREQ(version, "11.1");
  EXPECT_EQ(nqrLogin(watcher, "admin", "wrong"), 0);
  EXPECT_NE(std::strstr(nqrGetLastErrorC(watcher), "Invalid user name or password"), nullptr);
  ASSERT_NE(nqrLogin(watcher, "admin", "secret"), 0) << nqrGetLastErrorC(watcher);
  RecordingSink sink;
  ASSERT_EQ(nqrInitAdminClientNotifier(watcher, &sink), 1) << nqrGetLastErrorC(watcher);
  for (int i = 0; i < 500 && server_.server().notifier().connection_count() == 0; ++i) {
    usleep(10 * 1000);
  }
  ASSERT_EQ(server_.server().notifier().connection_count(), 1u) << nqrGetLastErrorC(watcher);

  ConnectDescr* admin = nqrConnect("localhost", 1);
  ASSERT_NE(admin, nullptr) << nqrGetLastErrorC(nullptr);
  ASSERT_NE(nqrLogin(admin, "admin", "secret"), 0) << nqrGetLastErrorC(admin);
  ASSERT_EQ(nqrCall(admin, "nqsAddNewOrganization", "%s~~%s", "Sales", "My Organization"), 1)
      << nqrGetLastErrorC(admin);
  for (int i = 0; i < 1000 && !sink.Saw(kNqrEventOrganizationCreated); ++i) usleep(10 * 1000);
  EXPECT_TRUE(sink.Saw(kNqrEventOrganizationCreated));

  // Files both ways: the upload cannot go straight from the file cache through TLS.
  qorv::testing::TempPrefix local("qorv_tls_files");
  std::string source = local.path().string() + "/up.bin";
  std::string content(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(21);
  for (char& c : content) c = static_cast<char>(random());
  std::ofstream(source, std::ios::binary) << content;
  EXPECT_EQ(nqrSendFile(admin, 8, source.c_str(), "up.bin", 0, 0, 1), 1) << nqrGetLastErrorC(admin);
  EXPECT_EQ(ReadWhole(server_.server().files_dir() + "/up.bin"), content);
  char out_path[300] = {};
  EXPECT_EQ(nqrGetFileFromServer(admin, "up.bin", nullptr, "down.bin", local.path().c_str(), out_path),
            1)
      << nqrGetLastErrorC(admin);
  EXPECT_EQ(ReadWhole(local.path().string() + "/down.bin"), content);
  EXPECT_EQ(nqrDisconnect(admin), 1);
  EXPECT_EQ(nqrDisconnect(watcher), 1);
}

TEST_F(TlsTest, FailuresSayWhyAndNeverFallBackToPlain) {
  // The handshake's host name check: a relay on another loopback address reaches the
  // right server, whose certificate does not name that address.
  RecordingRelay elsewhere("127.0.0.2", tls_port());
  struct Case {
    const char* what;
    const char* host;
    int port;
    std::string ca_file;
    std::string pin;
    const char* says;
  };
  const Case kCases[] = {
      {"another CA", "127.0.0.1", tls_port(), certs_.other_ca, "",
       "is not trusted: self-signed certificate"},
      {"no CA of its own", "127.0.0.1", tls_port(), "", "", "is not trusted"},
      {"another pin", "127.0.0.1", tls_port(), "", certs_.other_pin, "is not the pinned one"},
      {"TLS to the plain port", "127.0.0.1", server_.port(), "", certs_.server_pin,
       "ended the connection during the TLS handshake"},
      {"another host name", "127.0.0.2", elsewhere.port(), certs_.server_ca, "",
       "IP address mismatch"},
      {"CA file missing", "127.0.0.1", tls_port(), "/nonexistent/ca.pem", "", "cannot be read"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    platform::RegDeleteKey(RegRoot::kCurrentUser, std::string(kTlsKey) + c.host, true);
    SetTls(RegRoot::kCurrentUser, c.host, c.port, c.ca_file, c.pin);
    int before = nqrGetNrOfMadeConnections();
    EXPECT_EQ(nqrConnect(c.host, server_.port()), nullptr);
    std::string text = nqrGetLastErrorC(nullptr);
    EXPECT_NE(text.find("could not be made"), std::string::npos) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(nqrGetNrOfMadeConnections(), before);
  }
}

TEST_F(TlsTest, PlainClientOnTheTlsPortIsToldToSwitchTlsOn) {
  ConnectDescr* cd = nqrConnect("127.0.0.1", tls_port());
  ASSERT_NE(cd, nullptr) << nqrGetLastErrorC(nullptr);
  EXPECT_EQ(nqrLogin(cd, "admin", "secret"), 0);
  EXPECT_NE(std::strstr(nqrGetLastErrorC(cd), "accepts TLS connections only"), nullptr)
      << nqrGetLastErrorC(cd);
  nqrDisconnect(cd);
}

TEST_F(TlsTest, ServerThatNeverAnswersTheHandshakeIsGivenUpOn) {
  // The kernel completes the TCP connection; nobody ever reads or writes on it.
  int silent_port = 0;
  int silent = ListenOn("127.0.0.1", silent_port);
  ASSERT_GE(silent, 0);
  SetTls(RegRoot::kCurrentUser, "127.0.0.1", silent_port, certs_.server_ca, "");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(nqrConnect("127.0.0.1", server_.port()), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(std::string(nqrGetLastErrorC(nullptr)).find("no TLS answer"), std::string::npos)
      << nqrGetLastErrorC(nullptr);
  close(silent);
}

TEST_F(TlsTest, RelayBetweenSeesNoPasswordNorRequestTextOverTls) {
  const std::string password = "A-password-of-some-length";
  std::string error;
  ASSERT_TRUE(SetAdmin(server_.server().store(), "operator", password, error)) << error;
  // The first two scrambled blocks depend on the password alone (the padding is random).
  const std::string scrambled = codec::ScrambleToHex(password).substr(0, 32);
  const char* const kTexts[] = {"nqrLogin", "operator", "nqsAddNewOrganization", "Sales"};
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    RecordingRelay relay("127.0.0.1", tls ? tls_port() : server_.port());
    platform::RegDeleteKey(RegRoot::kCurrentUser, std::string(kTlsKey) + "127.0.0.1", true);
    if (tls) SetTls(RegRoot::kCurrentUser, "127.0.0.1", relay.port(), certs_.server_ca, "");
    ConnectDescr* cd = nqrConnect("127.0.0.1", relay.port());
    ASSERT_NE(cd, nullptr) << nqrGetLastErrorC(nullptr);
    ASSERT_NE(nqrLogin(cd, "operator", password.c_str()), 0) << nqrGetLastErrorC(cd);
    ASSERT_EQ(nqrCall(cd, "nqsAddNewOrganization", "%s~~%s", tls ? "Sales2" : "Sales",
                      "My Organization"),
              1)
        << nqrGetLastErrorC(cd);
    nqrDisconnect(cd);
    std::string seen = relay.seen();
    ASSERT_GT(seen.size(), 100u);
    // The plain run proves that the relay sees what travels in clear.
    EXPECT_EQ(seen.find(scrambled) == std::string::npos, tls);
    for (const char* text : kTexts) EXPECT_EQ(seen.find(text) == std::string::npos, tls) << text;
  }
}

}  // namespace
}  // namespace qorv::server::testing
