// Internal: one remote operation of an object-model call. Runs `call` with the
// descriptor of `conid` under the stub lock; a 0 result records the stub's last-error
// text as the object model's, and a lost connection becomes a 0 result with its text.
#pragma once

#include <functional>

#include "peers/console/objectmodel/sfc_progress.h"

struct ConnectDescr;

namespace harrow {

enum class Stub { kServer, kClient };

// The text recorded when `conid` has no connection.
inline constexpr const char* kNotConnected = "Not connected to the server";

// `call` returns the stub's result; 0 means refused. Returns that result.
int RemoteCall(int conid, Stub stub, const std::function<int(ConnectDescr*)>& call);

// As RemoteCall for a stub function that reports a failure only through its text:
// the text is emptied first, and a text afterwards means refused.
int RemoteVoidCall(int conid, Stub stub, const std::function<void(ConnectDescr*)>& call);

// As RemoteCall for a long operation: `call` gets the stub display procedure that
// forwards to `callback` (may be null), and `callback` gets -1 when it ends.
int LongCall(int conid, SFCProgressCallback callback,
             const std::function<int(ConnectDescr*, int (*)(int, const char*, unsigned long))>&
                 call);

}  // namespace harrow
