// Hooks for the transport's own tests. Hidden symbols: users of the shared library
// cannot reach them; the tests link the static build of the same sources.
#pragma once

#include <cstddef>

namespace nqrpc::testing {

// Observes every recv of a framed message: the byte count asked for and received.
using RecvObserver = void (*)(size_t asked, size_t received);
void SetRecvObserver(RecvObserver observer);

// Divides every wait of the notifier (100, 500, 1000, 2000, 3000 ms) by `divisor`
// (1 restores the real waits).
void SetNotifierWaitDivisor(int divisor);

// With false, downloads are written to a named side file even where the file system
// allows an unnamed one (true restores the normal choice).
void SetUnnamedPartialFiles(bool allowed);

}  // namespace nqrpc::testing
