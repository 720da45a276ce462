// The framed and raw send/receive entry points.
#include <sys/ioctl.h>

#include <cstring>
#include <string>

#include "transport/errors.h"
#include "transport/trace_line.h"
#include "transport/wire.h"

using namespace nqrpc;

namespace {

// Receives one body; false after a failure (error text set). May throw
// NqrConnectionLost.
bool Receive(ConnectDescr* cd, std::string& body) {
  try {
    ReceiveFramed(cd, body);
    return true;
  } catch (const NqrpcException& failure) {
    HandleSocketFailure(failure);
  } catch (const ProtocolFailure& failure) {
    HandleProtocolFailure(failure);
  }
  body.clear();
  return false;
}

}  // namespace

extern "C" void nqrSendMessageC(const char* text, ConnectDescr* cd) {
  if (text == nullptr) return;
  try {
    SendFramed(cd, text);
  } catch (const NqrpcException& failure) {
    HandleSocketFailure(failure);
  } catch (const ProtocolFailure& failure) {
    HandleProtocolFailure(failure);
  }
}

extern "C" void nqrReceiveMessageC(char* dst, ConnectDescr* cd) {
  std::string body;
  Receive(cd, body);
  if (dst != nullptr) std::memcpy(dst, body.c_str(), body.size() + 1);
}

extern "C" int nqrReceiveMessageN(char* dst, int size, ConnectDescr* cd) {
  std::string body;
  bool received = IsValid(cd) && Receive(cd, body);
  if (dst != nullptr && size > 0) {
    size_t count = std::min(body.size(), static_cast<size_t>(size) - 1);
    std::memcpy(dst, body.data(), count);
    dst[count] = '\0';
  }
  return received ? 1 : 0;
}

extern "C" void nqrSendMessageBin(const void* data, int len, ConnectDescr* cd) {
  NQR_TRACE("nqRPC:nqrSendMessageBin: sending %d bytes", len);
  if (len <= 0 || data == nullptr || !IsValid(cd)) return;
  try {
    SendAll(cd, data, static_cast<size_t>(len));
  } catch (const NqrpcException& failure) {
    HandleSocketFailure(failure);
  }
}

extern "C" int nqrGetPendingBytes(ConnectDescr* cd) {
  if (!IsValid(cd)) return 0;
  int waiting = 0;
  if (::ioctl(cd->requestSocket, FIONREAD, &waiting) != 0) return 0;
  // Over TLS the socket's count is of encrypted bytes: something is waiting when
  // either TLS holds decrypted bytes or the socket has more.
  if (cd->requestTls) waiting += cd->requestTls->Pending();
  return waiting;
}
