// Module-wide state of the server stub: the last-error text, the library folder and
// the helpers every family uses to report a failure.
#pragma once

#include <string>

#include "common/last_error.h"
#include "transport/nqrpc.h"

namespace serverstub {

// Size of the caller's text buffers and of the library's own result buffers.
constexpr int kTextSize = 1024;

// The library's last-error text (nqsSetLastError, nqsGetLastError): at most 1023
// bytes; a text's final "\r\n" is cut. Cleared without tracing at an iterator's end.
common::LastError& LastError();

// The transport's error text of `cd` becomes the last-error text.
void SetErrorFromTransport(ConnectDescr* cd);

// The folder of this library's file, without a trailing separator.
const std::string& LibraryFolder();

// Copies `text` into `out`, cut to size - 1 bytes and terminated; nothing for size < 1.
using common::CopyBounded;

}  // namespace serverstub
