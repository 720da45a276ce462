// Logging on: the user name and the password's length in a call, the scrambled
// password raw, the login result, then the client version.
#include <string>

#include "transport/call_internal.h"
#include "transport/codec/scrambler.h"
#include "transport/errors.h"
#include "transport/trace_line.h"
#include "transport/wire.h"

using namespace nqrpc;

// Logs a user on over the request connection: an "nqrLogin" call carries the user name and the
// length of the password's scrambled hex text, the hex bytes then follow raw, and the server's
// reply gives an integer result and, on refusal, a reason. Returns that result, or 0 with error
// text set.
extern "C" int nqrLogin(ConnectDescr* cd, const char* user, const char* password) {
  NQR_TRACE("nqRPC:nqrLogin: logging on user %s", user != nullptr ? user : "");
  if (user == nullptr || user[0] == '\0') {
    // An invalid descriptor cannot hold the error text, so the default descriptor gets it.
    SetError(IsValid(cd) ? cd : &DefaultDescr(), kMsgEmptyUserName);
    return 0;
  }
  std::string hex = codec::ScrambleToHex(password != nullptr ? password : "");
  int length = static_cast<int>(hex.size());
  if (Call(cd, "nqrLogin", "%s~~%d", user, length) == 0) return 0;
  try {
    NQR_TRACE("nqRPC:nqrLogin: sending password, %d bytes", length);
    NQR_TRACE("nqRPC:nqrSendMessageBin: sending %d bytes", length);
    SendAll(cd, hex.data(), hex.size());
    ReceiveReply(cd);
    int result = 0;
    cd->cursor.NextInt(result);
    std::string reason;
    // A zero result with a reason is reported as refused; a zero without one still goes on to the
    // version call and returns 0.
    if (result == 0 && cd->cursor.NextString(reason)) {
      SetError(cd, kMsgLoginRefused, reason.c_str());
      return 0;
    }
    // A failed version call does not change the login result.
    if (Call(cd, "nqrSetClientVersion", "%s", kClientVersion) != 0) {
      std::string version;
      if (cd->cursor.NextString(version)) {
        NQR_TRACE("nqRPC:nqrLogin: Server nqRPC version is: %s", version.c_str());
      }
    }
    return result;
  } catch (const ProtocolFailure& failure) {
    return HandleProtocolFailure(failure);
  } catch (...) {  // NqrpcException or NqrConnectionLost
    NQR_TRACE("nqRPC:nqrLogin: exception raised");
    SetError(IsValid(cd) ? cd : &DefaultDescr(), 0);
    return 0;
  }
}
