// Module-wide state of the client stub (the last-error text, the library folder) and
// the helpers every family uses to call the server and read its reply.
#pragma once

#include <string>

#include "common/last_error.h"
#include "transport/nqrpc.h"
#include "transport/reply_fields.h"

namespace clientstub {

constexpr int kTextSize = 1024;      // caller text buffers
constexpr int kPathSize = 260;       // local paths handed to callers

// The library's last-error text (nqcSetLastError, nqcGetLastError): at most 259
// bytes; numbered message 0 is the system's text of the last error, which without a
// platform error is errno's.
common::LastError& LastError();

// The folder of this library's file with a trailing separator.
const std::string& LibraryFolder();

// Copies `text` into `out`, cut to size - 1 bytes and terminated; nothing for size < 1.
using common::CopyBounded;

// A null text argument goes out as an empty field.
inline const char* Str(const char* text) {
  return text != nullptr ? text : "";
}

// The request format a server understands, from its version text.
enum class Format { kOldest, kIntermediate, kNewest };
// "1.1" exactly: oldest; beginning with "11.0": intermediate; anything else: newest.
Format ServerFormat(ConnectDescr* cd);

// Reads the result fields of a reply in order (see transport/reply_fields.h).
using Reply = nqrpc::ReplyFields;

// 1 when `ok`; otherwise the transport's error text of `cd` becomes the last-error
// text and 0.
int Finish(ConnectDescr* cd, bool ok);

}  // namespace clientstub
