// A test server in a temp folder on an ephemeral loopback port, and a raw test
// client that speaks frames, fields and the login exchange through the codec.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "peers/server/server.h"
#include "tests/support/temp_prefix.h"

namespace qorv::server::testing {

// Data folder <temp>/data with administrator "admin" / "secret".
class TestServer {
 public:
  explicit TestServer(ServerOptions options = {});
  ~TestServer();
  // Stops and starts again on the same data folder (a new port).
  void Restart();
  int port() const { return server_->port(); }
  Server& server() { return *server_; }
  const std::string& data_dir() const { return options_.data_dir; }
  ServerOptions& options() { return options_; }

 private:
  qorv::testing::TempPrefix temp_{"qorv_server"};
  ServerOptions options_;
  std::unique_ptr<Server> server_;
};

class TestClient {
 public:
  TestClient() = default;
  explicit TestClient(int port) { Connect(port); }
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool Connect(int port);
  void Close();
  bool SendFrame(std::string_view body);
  bool SendRaw(std::string_view bytes);
  // The next frame's body; nullopt-like "" with ok=false when the stream ended.
  bool ReadFrame(std::string& body);
  bool ReadRaw(size_t count, std::string& out);
  // True when the server closed the connection (reads end of stream within 5 s).
  bool Closed();

  // Sends "name" or "name~~fields" and returns the reply body ("<closed>" when the
  // connection ended).
  std::string Call(std::string_view function, std::string_view fields = {},
                   bool with_separator = false);
  // The login exchange; returns the login result frame ("1" or "0~~text").
  std::string Login(std::string_view user = "admin", std::string_view password = "secret");
  // Adds the user `name` (configuration "Default", active, 1024 as its last field)
  // through nqsAddNewUser; the reply body.
  std::string AddUser(std::string_view name, std::string_view organization = "My Organization",
                      int id = 17, std::string_view password = "pw");

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// A plain socket connected to a loopback port; -1 on failure.
int ConnectLoopback(int port);

// Asks the port for `client`'s session, connects, sends the token line (unless
// `send_token` is false) and waits up to 5 s until the server holds one more
// notification connection. The socket, or -1.
int OpenNotifications(TestServer& server, TestClient& client, bool send_token = true);

// Reads from a notification socket until `lines` line feeds arrived or `ms` passed.
std::string ReadLines(int fd, int lines, int ms = 5000);

// Fields of a reply body.
std::vector<std::string> Fields(std::string_view body);

// A whole file's bytes ("" when unreadable), and a file written with its folders.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace qorv::server::testing
