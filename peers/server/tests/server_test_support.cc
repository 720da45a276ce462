#include "peers/server/tests/server_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "peers/server/admins.h"
#include "transport/codec/argument_cursor.h"
#include "transport/codec/frame.h"
#include "transport/codec/scrambler.h"

namespace qorv::server::testing {

// The temp folder must exist before the options point into it. Port 0 lets the kernel pick a free
// port, so port() is only known once Restart has started the server. The admin account is written
// straight into the store rather than over the wire, so every test can log in as admin/secret.
TestServer::TestServer(ServerOptions options) : options_(std::move(options)) {
  if (!temp_.ok()) throw std::runtime_error("Cannot make the test's folder");
  options_.data_dir = (temp_.path() / "data").string();
  options_.port = 0;
  options_.bind_address = "127.0.0.1";
  // Restart throws if Create fails, so a constructed TestServer always holds a started server.
  Restart();
  std::string error;
  if (!SetAdmin(server_->store(), "admin", "secret", error)) throw std::runtime_error(error);
}

TestServer::~TestServer() {
  if (server_) server_->Stop();
}

void TestServer::Restart() {
  // The old server is stopped and destroyed before Create runs, so two server objects never hold
  // the same data folder at once.
  if (server_) {
    server_->Stop();
    server_.reset();
  }
  std::string error;
  server_ = Server::Create(options_, error);
  if (!server_) throw std::runtime_error(error);
  server_->Start();
}

TestClient::~TestClient() {
  Close();
}

bool TestClient::Connect(int port) {
  // Closing first means a second Connect drops the earlier socket instead of leaking it.
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    Close();
    return false;
  }
  timeval tv{10, 0};  // a hung server fails the test instead of hanging it
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  return true;
}

void TestClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// send may take only part of the bytes, so the loop resends the rest. MSG_NOSIGNAL turns a write
// to a closed peer into an error return instead of a SIGPIPE that would end the test program.
bool TestClient::SendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool TestClient::SendFrame(std::string_view body) {
  return SendRaw(codec::EncodeFrame(body));
}

// Fills exactly count bytes or fails. A 0 from recv is end of stream, and a negative one is an
// error or the ten-second receive timeout set in Connect. On failure out keeps its resized length
// with only part of it read.
bool TestClient::ReadRaw(size_t count, std::string& out) {
  out.resize(count);
  size_t done = 0;
  while (done < count) {
    ssize_t n = recv(fd_, out.data() + done, count - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A frame is a ten-byte header carrying the body length, then the body. A header the codec rejects
// fails the read just as a closed stream does.
bool TestClient::ReadFrame(std::string& body) {
  std::string header;
  size_t length = 0;
  if (!ReadRaw(10, header) ||
      codec::ParseFrameHeader(header.data(), length) != codec::FrameHeaderStatus::kOk) {
    return false;
  }
  return ReadRaw(length, body);
}

bool TestClient::Closed() {
  pollfd waiting{fd_, POLLIN, 0};
  // No readable event within five seconds counts as still open. A readable socket counts as closed
  // only if recv then sees end of stream or an error, so pending data gives false.
  if (poll(&waiting, 1, 5000) <= 0) return false;
  char byte;
  // End of stream, or a reset when the server closed with our bytes unread.
  return recv(fd_, &byte, 1, 0) <= 0;
}

std::string TestClient::Call(std::string_view function, std::string_view fields,
                             bool with_separator) {
  std::string body(function);
  // The separator goes in when there are fields or when asked for. with_separator=true with no
  // fields sends "name~~", and Call("nqsReport", "a") sends "nqsReport~~a".
  if (!fields.empty() || with_separator) {
    body += "~~";
    body += fields;
  }
  std::string reply;
  if (!SendFrame(body) || !ReadFrame(reply)) return "<closed>";
  return reply;
}

std::string TestClient::AddUser(std::string_view name, std::string_view organization, int id,
                                std::string_view password) {
  // Field order is name, password, "Default", an empty field, id, 1, 0, 0, 0, organization, 1024.
  // With the defaults, AddUser("alice") sends "alice~~pw~~Default~~~~17~~1~~0~~0~~0~~My
  // Organization~~1024".
  return Call("nqsAddNewUser", std::string(name) + "~~" + std::string(password) + "~~Default~~~~" +
                                   std::to_string(id) + "~~1~~0~~0~~0~~" +
                                   std::string(organization) + "~~1024");
}

std::string TestClient::Login(std::string_view user, std::string_view password) {
  // Login takes two steps. The first frame names the user and the length of the scrambled hex
  // password. Only after a "1" reply is the hex sent, as raw bytes and not as a frame, and the
  // next frame is the login result. Any other first reply is returned as it stands.
  std::string hex = codec::ScrambleToHex(password);
  std::string status = Call("nqrLogin", std::string(user) + "~~" + std::to_string(hex.size()));
  if (status != "1") return status;
  std::string result;
  if (!SendRaw(hex) || !ReadFrame(result)) return "<closed>";
  return result;
}

// Unlike TestClient::Connect, this sets no receive timeout, so reads on the returned socket can
// block.
int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The reply must be exactly three fields: "1", the port to connect to, and the token line. The
// connection count is read before connecting so the wait below can tell when the server has taken
// this socket.
int OpenNotifications(TestServer& server, TestClient& client, bool send_token) {
  std::vector<std::string> reply = Fields(client.Call("nqrOpenNotificationPort"));
  if (reply.size() != 3 || reply[0] != "1") return -1;
  size_t before = server.server().notifier().connection_count();
  int fd = ConnectLoopback(std::stoi(reply[1]));
  std::string line = reply[2] + "\n";
  if (fd < 0 || (send_token && send(fd, line.data(), line.size(), MSG_NOSIGNAL) <= 0)) return -1;
  // Polls every 10 ms, at most 500 times (about 5 s). The socket is returned even if the count
  // never rose, so the caller sees no timeout here.
  for (int i = 0; i < 500 && server.server().notifier().connection_count() == before; ++i) {
    usleep(10 * 1000);
  }
  return fd;
}

std::string ReadLines(int fd, int lines, int ms) {
  std::string text;
  // Stops at the first of: enough line feeds, a poll quiet for ms milliseconds, or end of stream.
  // ms bounds each wait, not the whole read. The text may hold more lines than asked when one recv
  // brings several, and fewer after a timeout.
  while (std::count(text.begin(), text.end(), '\n') < lines) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, ms) <= 0) break;
    char buffer[512];
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

std::vector<std::string> Fields(std::string_view body) {
  return codec::SplitFields(body);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace qorv::server::testing
