/*
 * Composes a descriptor's error text and mirrors it into one process-wide last-error buffer. It
 * also turns socket and protocol failures into error state. Connection-level socket failures stop
 * the notifier and end the call by throwing NqrConnectionLost.
 */
#include "transport/errors.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/messages.h"
#include "platform/errors.h"
#include "transport/notifier.h"
#include "transport/trace_line.h"

const char* NqrConnectionLost::what() const noexcept {
  return "connection to the server lost";
}

namespace nqrpc {
namespace {

// Equal to the descriptor's errorText size, 264, so every snprintf here keeps at most 263
// characters.
constexpr size_t kErrorTextSize = sizeof(ConnectDescr::errorText);

std::mutex& LastErrorLock() {
  // Created with new and never deleted, so the lock is never destroyed at process exit.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

char g_lastError[kErrorTextSize];

}  // namespace

std::string MessageText(unsigned number) {
  return common::MessageText(number);
}

std::string SystemText(int code) {
  return common::ErrorTextForCode(code);
}

char* ProcessLastError() {
  return g_lastError;
}

void SetProcessLastError(const char* text) {
  std::lock_guard lock(LastErrorLock());
  std::snprintf(g_lastError, kErrorTextSize, "%s", text);
}

void ClearError(ConnectDescr* cd) {
  cd->errorText[0] = '\0';
}

void SetError(ConnectDescr* cd, unsigned message, const char* a, const char* b) {
  std::string text;
  if (message != 0) text = MessageText(message);
  // With no message and no `a`, the text is ": " plus `b`, or the system text of the last error
  // when `b` is null too. Otherwise message, `a` and `b` are joined by ": "; message text M with
  // `a` "x" gives "M: x".
  if (message == 0 && a == nullptr) {
    if (b != nullptr) {
      text += ": ";
      text += b;
    } else {
      text += SystemText(0);
    }
  } else {
    if (a != nullptr) {
      if (!text.empty()) text += ": ";
      text += a;
    }
    if (b != nullptr) {
      text += ": ";
      text += b;
    }
  }
  std::snprintf(cd->errorText, kErrorTextSize, "%s", text.c_str());
  // The last reply takes the shape of a failed reply: status field 0, then the text.
  cd->lastReply = "0~~";
  cd->lastReply += cd->errorText;
  SetProcessLastError(cd->errorText);
  NQR_TRACE("nqRPC:%s", cd->errorText);
}

int HandleSocketFailure(const NqrpcException& failure) {
  std::string text = SystemText(failure.code);
  NQR_TRACE("nqRPC:nqrException:: %s: %d CD %d", text.c_str(), failure.code, NQR_CD(failure.cd));
  ConnectDescr* cd = failure.cd;
  // The notifier thread may be ending with the same connection and destroy `cd`:
  // under this lock `cd` is either still listed and stays so, or gone.
  std::unique_lock<std::recursive_mutex> ending(DescriptorEndLock());
  bool valid = IsValid(cd);
  if (valid) SetError(cd, kMsgSocketFailure, text.c_str());
  bool connectionLevel = (failure.code >= 10004 && failure.code <= 11004) || failure.code == 2;
  if (!connectionLevel) {
    if (valid) EnableNotifier(cd, true);
    return 0;
  }
  if (valid) {
    EnableNotifier(cd, true);
    TellInvalidSocket(cd);
    nqrTerminateNotifier(cd);  // its thread may destroy cd once the lock is let go
    // When the notifier has left the descriptor to this call, the call unlists and destroys it
    // here.
    if (cd->notifierLeftItToCall.load()) nqrServerQueueDel(cd);
  }
  ending.unlock();
  throw NqrConnectionLost();
}

int HandleProtocolFailure(const ProtocolFailure& failure) {
  if (IsValid(failure.cd)) SetError(failure.cd, 0, failure.text.c_str());
  return 0;
}

}  // namespace nqrpc
