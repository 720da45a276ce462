/*
 * Implements the blocking client over one socket. Connect resolves the host and tries each
 * address, and every later exchange writes a frame and reads reply frames through `reader_`, which
 * buffers whatever recv returned. Raw byte transfers (the scrambled password, file contents) draw
 * on that same buffer, so bytes that arrived behind a frame are taken from it before recv is
 * called again. A failed send or receive closes the socket and resets the reader, and Fail stores
 * the text that error() returns. Login, Call and the file transfers all need a successful Connect
 * first.
 */
#include "peers/server/peer_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/fd.h"
#include "transport/codec/argument_cursor.h"
#include "transport/codec/crc32.h"
#include "transport/codec/scrambler.h"

namespace qorv::server {

PeerClient::~PeerClient() {
  Close();
}

// Resetting the reader drops any bytes left from the old connection, so a later Connect (which
// calls Close first) never parses them as its own.
void PeerClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  reader_ = codec::FrameReader();
}

// Always false, so a caller can write `return Fail(...)`.
bool PeerClient::Fail(std::string text) {
  error_ = std::move(text);
  return false;
}

// Addresses are tried in the order getaddrinfo gives them, and the first that connects is kept;
// for a name with a refusing IPv6 address and a working IPv4 one, the IPv4 one is used.
// `lastError` reports only the last failure.
bool PeerClient::Connect(const std::string& host, int port, int timeoutSeconds) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) return Fail("Cannot resolve " + host + ": " + gai_strerror(rc));
  std::string lastError = "no address";
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // The limit covers every later send and recv; a zero `timeoutSeconds` gives a zero timeval,
    // which means waits never time out.
    timeval tv{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // Small request frames go out at once instead of waiting to be coalesced, which a request and
    // reply exchange would otherwise stall on.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      fd_ = fd;
      break;
    }
    lastError = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    return Fail("Cannot connect to " + host + ":" + service + ": " + lastError);
  }
  // With empty arguments and `withSeparator` false the body is just "nqrGetServerVersion"; a reply
  // of a bare "1" leaves the version empty.
  std::vector<std::string> results;
  if (!Call("nqrGetServerVersion", "", &results, false)) return false;
  version_ = results.empty() ? "" : results[0];
  return true;
}

bool PeerClient::Login(const std::string& user, const std::string& password) {
  // The password travels outside the frame. The frame announces the hex length, e.g.
  // "nqrLogin~~alice~~10", and the server answers that frame with a status before the raw hex is
  // sent and the result frame comes back.
  std::string hex = codec::ScrambleToHex(password);
  if (!Call("nqrLogin", user + "~~" + std::to_string(hex.size()))) return false;
  if (!SendRaw(hex)) return false;
  std::string body;
  if (!ReceiveFrame(body)) return false;
  std::vector<std::string> fields = codec::SplitFields(body);
  // A first field of "0" means refused; the server's reason, if any, is the second field.
  if (codec::FieldToInt(fields[0]) == 0) {
    return Fail(fields.size() > 1 ? fields[1] : "Login refused");
  }
  // The result is ignored: a failure here does not undo the login.
  Call("nqrSetClientVersion", "5.0");  // informative only, as for the clients
  return true;
}

// A reply "1~~a~~b" yields results {"a", "b"}. On "0" the error is everything after the first
// "~~", not split further, so a server text containing "~~" stays whole.
bool PeerClient::Call(const std::string& function, const std::string& arguments,
                      std::vector<std::string>* results, bool withSeparator) {
  std::string request = function;
  if (withSeparator || !arguments.empty()) request += "~~" + arguments;
  if (!SendFrame(request)) return false;
  std::string reply;
  if (!ReceiveFrame(reply)) return false;
  std::vector<std::string> fields = codec::SplitFields(reply);
  if (fields[0] == "1") {
    if (results != nullptr) results->assign(fields.begin() + 1, fields.end());
    return true;
  }
  if (fields[0] == "0") {
    size_t at = reply.find("~~");
    return Fail(at == std::string::npos ? "" : reply.substr(at + 2));
  }
  return Fail("Malformed reply to " + function + ": " + reply);
}

// send may write only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer show up
// as an error here instead of a SIGPIPE.
bool PeerClient::SendRaw(std::string_view bytes) {
  if (fd_ < 0) return Fail("Not connected");
  while (!bytes.empty()) {
    ssize_t n = platform::RetryOnEintr(
        [&] { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    if (n <= 0) {
      std::string text = std::strerror(errno);
      Close();
      return Fail("Connection lost while sending: " + text);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// An oversized body is refused before anything is sent, so the connection stays open.
bool PeerClient::SendFrame(std::string_view body) {
  if (!codec::FrameBodyFits(body.size())) return Fail("Message too long");
  return SendRaw(codec::EncodeFrame(body));
}

// One recv of at most 32768 bytes. A return of 0 means the server closed the connection; an
// expired receive limit arrives here as an error.
bool PeerClient::FillReader() {
  if (fd_ < 0) return Fail("Not connected");
  char buffer[32768];
  ssize_t n = platform::RetryOnEintr([&] { return ::recv(fd_, buffer, sizeof buffer, 0); });
  if (n <= 0) {
    std::string text = n == 0 ? "closed by the server" : std::strerror(errno);
    Close();
    return Fail("Connection lost while receiving: " + text);
  }
  reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

// A bad header closes the connection, because the stream cannot be resynchronised after it.
bool PeerClient::ReceiveFrame(std::string& body) {
  while (!reader_.Next(body)) {
    if (reader_.failed()) {
      Close();
      return Fail(std::string("Bad frame: ") + codec::FrameHeaderStatusText(reader_.status()));
    }
    if (!FillReader()) return false;
  }
  return true;
}

bool PeerClient::ReceiveRaw(size_t count, std::string& out) {
  while (!reader_.TakeRaw(count, out)) {
    if (!FillReader()) return false;
  }
  return true;
}

// The CRC and size are computed first, because the request announces them; sizes above 0x7FFFFFFF
// are refused before any request goes out.
bool PeerClient::SendFile(const std::string& localPath, const std::string& remoteName) {
  uint32_t crc = 0;
  uint64_t size = 0;
  if (!codec::Crc32OfFile(localPath, crc, size)) return Fail("Cannot read " + localPath);
  if (size > 0x7FFFFFFFu) return Fail("File too large: " + localPath);
  if (!Call("nqrReceiveFileFromServer",
            "8~~" + remoteName + "~~" + std::to_string(size) + "~~" + std::to_string(crc))) {
    return false;
  }
  std::vector<char> piece(65536);
  // Each attempt sends "1~~", then exactly `size` raw bytes reread from the file's start, then
  // reads the verdict. A verdict not starting with '0' is success, "0~~CRC" in any letter case
  // tries again, and any other reason fails. After three CRC refusals the result is Fail("CRC").
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!SendFrame("1~~")) return false;
    std::ifstream in(localPath, std::ios::binary);
    uint64_t left = size;
    while (left > 0) {
      in.read(piece.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, piece.size())));
      auto got = static_cast<size_t>(in.gcount());
      if (got == 0) {
        Close();  // the file shrank: the receiver cannot be given the bytes announced
        return Fail("Cannot read " + localPath);
      }
      if (!SendRaw(std::string_view(piece.data(), got))) return false;
      left -= got;
    }
    std::string reply;
    if (!ReceiveFrame(reply)) return false;
    if (reply.empty() || reply[0] != '0') return true;
    // substr(3) skips the "0~~" in front of the reason.
    std::string reason = reply.size() > 3 ? reply.substr(3) : "";
    if (strcasecmp(reason.c_str(), "CRC") != 0) return Fail(reason);
  }
  return Fail("CRC");
}

// The reply's first two results are the size and the CRC; a negative size is taken as its absolute
// value.
bool PeerClient::ReceiveFile(const std::string& remoteName, const std::string& remoteFolder,
                             const std::string& localPath) {
  std::vector<std::string> results;
  if (!Call("nqrSendFileToClient", remoteName + "~~" + remoteFolder, &results)) return false;
  if (results.size() < 2) return Fail("Malformed answer to nqrSendFileToClient");
  long long size = std::strtoll(results[0].c_str(), nullptr, 10);
  auto crc = static_cast<uint32_t>(std::strtoul(results[1].c_str(), nullptr, 10));
  if (size < 0) size = -size;
  // Each attempt waits for a "1~~" start frame and then `size` raw bytes. A match answers "1~~"; a
  // mismatch asks again with "0~~CRC" only on the first two attempts, so the third mismatch fails
  // with nothing sent back.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string start;
    if (!ReceiveFrame(start)) return false;
    if (start != "1~~") return Fail(start.size() > 3 ? start.substr(3) : "Download refused");
    // The bytes go to the file as they come, never all into memory.
    std::ofstream out(localPath, std::ios::binary | std::ios::trunc);
    uint32_t got = 0;
    auto left = static_cast<uint64_t>(size);
    std::string piece;
    while (left > 0) {
      // Only bytes already buffered are taken, at most `left`, so anything received after the file
      // stays in the reader for the next frame.
      if (reader_.buffered() == 0 && !FillReader()) return false;
      size_t take = static_cast<size_t>(std::min<uint64_t>(left, reader_.buffered()));
      reader_.TakeRaw(take, piece);
      got = codec::Crc32Update(got, piece.data(), piece.size());
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      left -= take;
    }
    out.close();
    // A write failure is reported to the server too, so it does not wait for a verdict.
    if (!out) {
      SendFrame("0~~Cannot write the file");
      return Fail("Cannot write " + localPath);
    }
    if (got == crc) return SendFrame("1~~");
    if (attempt < 2 && !SendFrame("0~~CRC")) return false;
  }
  return Fail("CRC");
}

}  // namespace qorv::server
