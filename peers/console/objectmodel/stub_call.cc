/*
 * Runs each object-model call against a server connection. RemoteCall holds the stub lock, finds
 * the connection by its id, runs the call and turns a zero result or a lost connection into the
 * object's last error. RemoteVoidCall fits calls without a result by judging the stub's error text
 * instead. LongCall hands a progress callback to stubs that take only a plain function pointer,
 * through a thread-local variable and a trampoline.
 */
#include "peers/console/objectmodel/stub_call.h"

#include <cstring>
#include <string>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/connection_table.h"
#include "peers/console/objectmodel/sfc_object.h"
#include "serverstub/nqserver.h"

namespace harrow {
namespace {

constexpr const char* kConnectionLost = "The connection to the server was lost";

// The callback of the long operation running on this thread: the stubs take a plain
// function pointer, so the trampoline finds the caller's callback here.
thread_local SFCProgressCallback g_callback = nullptr;

int Trampoline(int code, const char* text, unsigned long value) {
  // With no callback set, the trampoline returns 1 and the stub goes on.
  if (g_callback == nullptr) return 1;
  // The console's callback may write into the text it is handed.
  char copy[1024];
  // Longer texts are cut at 1023 characters, and a null text is passed as an empty one.
  std::strncpy(copy, text != nullptr ? text : "", sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  return g_callback(code, copy, value);
}

}  // namespace

int RemoteCall(int conid, Stub stub, const std::function<int(ConnectDescr*)>& call) {
  // The lock is held until return, so the error text read after the call belongs to this call.
  auto lock = LockStubs();
  ConnectDescr* cd = FindConnection(conid);
  if (cd == nullptr) {
    SFCObject::SetLastError(kNotConnected);
    return 0;
  }
  int result = 0;
  try {
    result = call(cd);
  } catch (const NqrConnectionLost&) {
    SFCObject::SetLastError(kConnectionLost);
    return 0;
  }
  if (result == 0) {
    // A zero result takes the error text of the stub named by `stub`.
    SFCObject::SetLastError(stub == Stub::kServer ? nqsGetLastError() : nqcGetLastError());
  }
  return result;
}

int RemoteVoidCall(int conid, Stub stub, const std::function<void(ConnectDescr*)>& call) {
  return RemoteCall(conid, stub, [&](ConnectDescr* cd) {
    // The old text is cleared first, so that an error left by an earlier call is not taken as this
    // call's failure.
    stub == Stub::kServer ? nqsSetLastError("", nullptr) : nqcSetLastError("", nullptr);
    call(cd);
    const char* text = stub == Stub::kServer ? nqsGetLastError() : nqcGetLastError();
    return text[0] == '\0' ? 1 : 0;
  });
}

int LongCall(int conid, SFCProgressCallback callback,
             const std::function<int(ConnectDescr*, int (*)(int, const char*, unsigned long))>&
                 call) {
  // The outer callback is saved and restored, so a long call made inside another's callback hands
  // progress back afterwards.
  SFCProgressCallback outer = g_callback;
  g_callback = callback;
  int result = RemoteCall(conid, Stub::kServer, [&](ConnectDescr* cd) {
    return call(cd, &Trampoline);
  });
  // The closing -1 goes to the callback once, whatever the result.
  if (callback != nullptr) {
    char empty[1] = "";
    callback(-1, empty, 0);
  }
  g_callback = outer;
  return result;
}

}  // namespace harrow
