// The remote-call entry points: nqrCall, versions, error texts, the server code page,
// the display-response loop and the remote trace switch.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "transport/call_internal.h"
#include "transport/errors.h"
#include "transport/trace_line.h"
#include "transport/wire.h"

using namespace nqrpc;

namespace {

constexpr size_t kDisplayMessageSize = 1024;

// The code pages this computer can convert, collected once per process.
const std::vector<int>& InstalledCodePages() {
  // The lambda runs once, on the first call, and every later call returns the same vector; the
  // language makes that first initialisation thread-safe.
  static const std::vector<int> pages = [] {
    static const int kCandidates[] = {
        37,    437,   500,   708,   720,   737,   775,   850,   852,   855,   857,   858,
        860,   861,   862,   863,   864,   865,   866,   869,   870,   874,   875,   932,
        936,   949,   950,   1026,  1047,  1250,  1251,  1252,  1253,  1254,  1255,  1256,
        1257,  1258,  1361,  10000, 20127, 20866, 20932, 21866, 28591, 28592, 28593, 28594,
        28595, 28596, 28597, 28598, 28599, 28603, 28605, 50220, 51932, 51949, 54936, 65001};
    std::vector<int> found;
    for (int page : kCandidates) {
      // Only candidates platform::IsValidCodePage accepts are kept, in the table's order.
      if (platform::IsValidCodePage(page)) found.push_back(page);
    }
    return found;
  }();
  return pages;
}

// Truncates to the errorText buffer and mirrors the text as the process-wide last error.
void SetErrorTextAsIs(ConnectDescr* cd, const std::string& text) {
  std::snprintf(cd->errorText, sizeof cd->errorText, "%s", text.c_str());
  SetProcessLastError(cd->errorText);
}

}  // namespace

// Returns 1 only when the server's status is 1; every other outcome returns 0.
extern "C" int nqrCall(ConnectDescr* cd, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = CallV(cd, function, format, args);
  va_end(args);
  return result;
}

extern "C" int nqrGetServerVersion(ConnectDescr* cd, char* out) {
  if (out == nullptr) return 0;
  if (!IsValid(cd)) {
    out[0] = '\0';
    return 0;
  }
  // Asked once per descriptor and cached; AskServerVersion stores kUnknownVersion first, which
  // stays when the call fails.
  if (cd->serverVersion[0] == '\0') AskServerVersion(cd);
  // The whole array is copied, so out must hold sizeof serverVersion bytes; the result is 0 on
  // every path.
  std::memcpy(out, cd->serverVersion, sizeof cd->serverVersion);
  return 0;
}

// Returns the length with its '\0', for example 6 for a five-character version.
extern "C" int nqrGetClientVersion(char* out) {
  std::memcpy(out, kClientVersion, std::strlen(kClientVersion) + 1);
  return static_cast<int>(std::strlen(kClientVersion)) + 1;
}

extern "C" char* nqrGetLastError(ConnectDescr* cd) {
  return cd != nullptr ? cd->errorText : ProcessLastError();
}

// A descriptor that fails IsValid yields the invalid-descriptor message, stored as the process
// last error.
extern "C" const char* nqrGetLastErrorC(ConnectDescr* cd) {
  if (cd == nullptr) return ProcessLastError();
  if (IsValid(cd)) return cd->errorText;
  SetProcessLastError(MessageText(kMsgInvalidDescriptor).c_str());
  return ProcessLastError();
}

extern "C" int nqrGetServerCodepage(ConnectDescr* cd, int* out) {
  // Collected before the validity check, so the first call of the process pays for the probing
  // whatever the descriptor.
  const std::vector<int>& installed = InstalledCodePages();
  if (!IsValid(cd)) {
    if (out != nullptr) *out = 0;
    return 1;
  }
  // -1 means not yet asked; afterwards the cached page, or 0, is returned without a call.
  if (cd->serverCodePage != -1) {
    if (out != nullptr) *out = cd->serverCodePage;
    return 1;
  }
  int page = 0;
  // Call leaves the cursor after the status, so NextInt reads the page that follows it. On failure
  // serverCodePage stays -1 and the next call asks again.
  if (Call(cd, "nqsGetServerCodepage", nullptr) == 0 || !cd->cursor.NextInt(page)) {
    SetError(cd, 0, "Can't Get  the ServerCodepage");
    return 0;
  }
  NQR_TRACE("nqRPC:nqsGetServerCodepage: ServerCodepage: %d", page);
  for (int known : installed) {
    if (known == page) {
      NQR_TRACE("ServerCodepage found = %d", page);
      cd->serverCodePage = page;
      if (out != nullptr) *out = page;
      return 1;
    }
  }
  for (int known : installed) NQR_TRACE("GUICodepage = %d", known);
  NQR_TRACE("ServerCodepage not found = %d assume GUI Codepage", page);
  // A page this computer cannot convert is cached as 0 and still returns 1.
  cd->serverCodePage = 0;
  if (out != nullptr) *out = 0;
  return 1;
}

// Reads frames until one ends the exchange: "quit" returns 1, "quit_false" and "0" return 0 with
// an error text; other first fields are skipped and reading goes on.
extern "C" int nqrGetDisplayResponse(ConnectDescr* cd, NqrDisplayProc display) {
  if (!IsValid(cd)) return 0;
  try {
    for (;;) {
      std::string message;
      ReceiveFramed(cd, message);
      // The whole frame is parsed: cutting it first would lose the last field of a
      // long message, which then goes unanswered while the server waits for it.
      cd->cursor.SetText(message);
      std::string first;
      cd->cursor.NextString(first);
      if (first == "DisplayProc") {
        int code = 0;
        std::string text;
        unsigned long value = 0;
        if (cd->cursor.NextInt(code) && cd->cursor.NextString(text) &&
            cd->cursor.NextULong(value)) {
          // Callbacks were written for texts that fit the 1024-byte message buffer.
          if (text.size() >= kDisplayMessageSize) text.resize(kDisplayMessageSize - 1);
          // A null callback answers 0; the answer goes back as decimal text.
          int answer = display != nullptr ? display(code, text.c_str(), value) : 0;
          SendFramed(cd, std::to_string(answer));
        }
        // A DisplayProc frame missing a field gets no answer.
        continue;
      }
      if (first.compare(0, 10, "quit_false") == 0) {
        // substr(11) skips "quit_false" and one character after it: "quit_false msg" leaves "msg".
        SetErrorTextAsIs(cd, first.size() > 11 ? first.substr(11) : std::string());
        return 0;
      }
      if (first == "quit") return 1;
      if (first == "0") {
        std::string text;
        if (cd->cursor.NextString(text)) SetErrorTextAsIs(cd, text);
        return 0;
      }
    }
  } catch (const NqrpcException& failure) {
    // Failures end the loop through the same handlers CallV uses; their value is the result.
    return HandleSocketFailure(failure);
  } catch (const ProtocolFailure& failure) {
    return HandleProtocolFailure(failure);
  }
}

extern "C" int nqrGetTrace(ConnectDescr* cd) {
  int on = 0;
  // Any failure reads as off; otherwise the server's integer is returned as it is.
  if (Call(cd, "nqrGetTracing", "") == 0 || !cd->cursor.NextInt(on)) return 0;
  return on;
}

NQR_EXPORT int nqrSetTrace(unsigned long cd, int on) {
  // The local switch changes first, so it changes even when the remote call fails.
  NQR_SET_LOCAL_TRACE(on);
  return Call(reinterpret_cast<ConnectDescr*>(cd), "nqrSetTracing", "%d", on);
}
