// Module-wide state of the server stub: the last-error text, the library folder and
// the helpers every family uses to report a failure.
#pragma once

#include <string>

#include "transport/nqrpc.h"

namespace serverstub {

// Size of the caller's text buffers and of the library's own result buffers.
constexpr int kTextSize = 1024;

// Composes the last-error text (nqsSetLastError).
void SetLastErrorText(const char* text, const char* detail);

// Numbered message of this library's message texts, then ": " and `detail`.
void SetNumberedError(unsigned number, const char* detail);

// The last-error text (never null).
const char* LastErrorText();

// Empties the last-error text without tracing (the iterators' end).
void ClearLastError();

// The transport's error text of `cd` becomes the last-error text.
void SetErrorFromTransport(ConnectDescr* cd);

// The folder of this library's file, without a trailing separator.
const std::string& LibraryFolder();

// Copies `text` into `out`, cut to size - 1 bytes and terminated; nothing for size < 1.
void CopyBounded(const std::string& text, char* out, int size);

}  // namespace serverstub
