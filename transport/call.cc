// The remote call: one request frame out, one reply frame in, status first.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "transport/call_internal.h"
#include "transport/codec/frame.h"
#include "transport/errors.h"
#include "transport/notifier.h"
#include "transport/trace_line.h"
#include "transport/wire.h"

namespace nqrpc {
namespace {

// Appends the arguments formatted by `format`. vasprintf grows its buffer as it goes;
// a fixed first buffer would make glibc count a long result byte by byte.
void AppendFormatted(std::string& out, const char* format, va_list args) {
  char* text = nullptr;
  int n = vasprintf(&text, format, args);
  if (n < 0) return;
  std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  out.append(text, static_cast<size_t>(n));
}

bool StartsWithBusy(const char* text) {
  return strncasecmp(text, "[60031]", 7) == 0;
}

}  // namespace

void ReceiveReply(ConnectDescr* cd) {
  ReceiveFramed(cd, cd->lastReply);
  cd->cursor.SetText(cd->lastReply);
}

int CallV(ConnectDescr* cd, const char* function, const char* format, va_list args) {
  if (function == nullptr) function = "";
  if (!IsValid(cd)) {
    NQR_TRACE("nqrCall():Incorrect Server ID. Function: %s", function);
    return 0;
  }
  if (cd->connected.load() == 0) {
    SetError(cd, kMsgNotConnected, function);
    return 0;
  }
  ClearError(cd);
  // The request is built once, behind room for its frame header, and sent as it is
  // each time the server asks for it again.
  std::string frame(codec::kFrameHeaderSize, '0');
  frame += function;
  if (format != nullptr) {
    frame += "~~";
    AppendFormatted(frame, format, args);
  }
  for (;;) {
    NotifierPause pause(cd);
    int status;
    try {
      SendFrameBuffer(cd, frame);
      ReceiveReply(cd);
      status = 0;
      cd->cursor.NextInt(status);
    } catch (const NqrpcException& failure) {
      pause.Forget();  // the handler resumes (or stops) the notifier
      return HandleSocketFailure(failure);
    } catch (const ProtocolFailure& failure) {
      return HandleProtocolFailure(failure);
    }
    if (status == 1) return 1;
    if (status != 0) {
      std::string reply = cd->lastReply;
      SetError(cd, kMsgMalformedReply, reply.c_str());
      return 0;
    }
    if (!cd->cursor.used_up()) {
      std::string rest = cd->lastReply.substr(cd->cursor.position());
      std::snprintf(cd->errorText, sizeof cd->errorText, "%s", rest.c_str());
      SetProcessLastError(cd->errorText);
      if (StartsWithBusy(cd->errorText)) continue;  // the server asks for the request again
    }
    return 0;
  }
}

int Call(ConnectDescr* cd, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = CallV(cd, function, format, args);
  va_end(args);
  return result;
}

void AskServerVersion(ConnectDescr* cd) {
  std::snprintf(cd->serverVersion, sizeof cd->serverVersion, "%s", kUnknownVersion);
  if (Call(cd, "nqrGetServerVersion", nullptr) == 0) return;
  char version[sizeof cd->serverVersion];
  if (cd->cursor.NextInto(version, sizeof version)) {
    std::memcpy(cd->serverVersion, version, sizeof version);
  }
}

}  // namespace nqrpc
