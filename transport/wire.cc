/*
 * Moves a connection's bytes through its TLS channel when requestTls is set, else directly on
 * requestSocket. RecvSome is the single receive step: end of stream and every failure become
 * NqrpcException through RaiseSocketFailure. ReceiveFramed reads the fixed-size header, parses the
 * body length from it, then reads the body in bounded pieces. SendFrameBuffer writes the header
 * into room the caller reserved at the front of the buffer, so the whole frame goes out in one
 * SendAll. A test observer, when set, sees the bytes asked for and received by each frame read.
 */
#include "transport/wire.h"

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/fd.h"
#include "transport/codec/frame.h"
#include "transport/errors.h"
#include "transport/testing_hooks.h"
#include "transport/trace_line.h"

namespace nqrpc {
namespace {

testing::RecvObserver g_recvObserver = nullptr;

[[noreturn]] void RaiseSocketFailure(ConnectDescr* cd, bool peerClosed) {
  // A peer that closed the connection is a lost connection, as a reset is.
  int code = peerClosed ? platform::kWsaConnectionReset : platform::SocketErrorFromErrno(errno);
  platform::SetLastError(code);
  throw NqrpcException{code, cd};
}

size_t RecvSome(ConnectDescr* cd, char* data, size_t size) {
  if (cd->requestTls) {
    ssize_t n = cd->requestTls->Read(data, size);
    if (n > 0) return static_cast<size_t>(n);
    // A failed TLS read with errno still 0 is taken as the server closing the stream, which is
    // reported as a reset.
    RaiseSocketFailure(cd, errno == 0);  // errno 0: the server ended the stream
  }
  ssize_t n = platform::RetryOnEintr([&] { return ::recv(cd->requestSocket, data, size, 0); });
  if (n > 0) return static_cast<size_t>(n);
  // A return of 0 is an orderly close by the peer; a negative one carries errno.
  RaiseSocketFailure(cd, n == 0);
}

constexpr size_t kFirstBodyChunk = 65536;

// Receives exactly `size` bytes of a frame, in recvs of at most kBodyPiece bytes.
void RecvFrameBytes(ConnectDescr* cd, char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t asked = std::min(kBodyPiece, size - done);
    size_t got = RecvSome(cd, data + done, asked);
    if (g_recvObserver != nullptr) g_recvObserver(asked, got);
    done += got;
  }
}

}  // namespace

namespace testing {
void SetRecvObserver(RecvObserver observer) {
  g_recvObserver = observer;
}
}  // namespace testing

void SendAll(ConnectDescr* cd, const void* data, size_t size) {
  if (cd->requestTls) {
    if (!cd->requestTls->WriteAll(data, size)) RaiseSocketFailure(cd, false);
    return;
  }
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = platform::RetryOnEintr(
        [&] { return ::send(cd->requestSocket, bytes, size, MSG_NOSIGNAL); });
    // A send that returns 0 counts as a failure too, so the loop cannot spin without progress.
    if (n <= 0) RaiseSocketFailure(cd, false);
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

long SendFromFile(ConnectDescr* cd, int fileFd, size_t count) {
  // -1 makes the caller read the file and send the bytes itself, through TLS.
  if (cd->requestTls) return -1;  // the bytes must pass through TLS
  ssize_t n =
      platform::RetryOnEintr([&] { return ::sendfile(cd->requestSocket, fileFd, nullptr, count); });
  return n >= 0 ? static_cast<long>(n) : -1;
}

void SendFrameBuffer(ConnectDescr* cd, std::string& frame) {
  // `frame` must hold at least kFrameHeaderSize bytes, its reserved header room.
  const size_t length = frame.size() - codec::kFrameHeaderSize;
  if (length == 0 || !IsValid(cd)) return;
  if (!codec::FrameBodyFits(length)) {
    throw ProtocolFailure{"Protocol error: the message is too large to send", cd};
  }
  std::string header = codec::EncodeFrameHeader(length);
  // The header overwrites the placeholder bytes in place, so the text is never copied again.
  std::memcpy(frame.data(), header.data(), codec::kFrameHeaderSize);
  SendAll(cd, frame.data(), frame.size());
  NQR_TRACE("nqRPC:nqrSendMessage: %s,CD: %d ", frame.c_str(), NQR_CD(cd));
}

void SendFramed(ConnectDescr* cd, std::string_view text) {
  if (text.empty()) return;
  std::string frame(codec::kFrameHeaderSize, '0');
  frame.append(text);
  SendFrameBuffer(cd, frame);
}

void ReceiveFramed(ConnectDescr* cd, std::string& out) {
  out.clear();
  if (!IsValid(cd)) {
    NQR_TRACE("nqRPC:nqrReceiveMessage:Invalid ServerId");
    return;
  }
  // The extra zeroed byte keeps the header NUL-terminated for the %s trace line.
  char header[codec::kFrameHeaderSize + 1] = {};
  RecvFrameBytes(cd, header, codec::kFrameHeaderSize);
  NQR_TRACE("nqRPC:nqrReceiveMessage:needed Length: %s, CD :%d", header, NQR_CD(cd));
  size_t length = 0;
  codec::FrameHeaderStatus status = codec::ParseFrameHeader(header, length);
  if (status != codec::FrameHeaderStatus::kOk) {
    // The stream cannot be followed any further: end the connection.
    ::shutdown(cd->requestSocket, SHUT_RDWR);
    throw ProtocolFailure{std::string("Protocol error: ") + codec::FrameHeaderStatusText(status),
                          cd};
  }
  // The body grows as its bytes arrive (doubling from 64 KiB), so a header that
  // announces more than the peer sends costs no more memory than what came.
  out.clear();
  while (out.size() < length) {
    size_t done = out.size();
    // For a length of 200000 the body grows by 65536, then by 65536 to 131072, then by the
    // remaining 68928.
    size_t grow = std::min(length - done, std::max(done, kFirstBodyChunk));
    out.resize(done + grow);
    RecvFrameBytes(cd, out.data() + done, grow);
  }
  NQR_TRACE("nqRPC:nqrReceiveMessage: %s, CD :%d", out.c_str(), NQR_CD(cd));
}

void ReceiveRaw(ConnectDescr* cd, char* data, size_t size, size_t piece) {
  size_t done = 0;
  while (done < size) done += RecvSome(cd, data + done, std::min(piece, size - done));
}

}  // namespace nqrpc
