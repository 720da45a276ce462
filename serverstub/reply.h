// Reading the result fields of a reply in order, and the common ending of a call.
#pragma once

#include <string>

#include "serverstub/stub_state.h"
#include "transport/nqrpc.h"
#include "transport/reply_fields.h"

namespace serverstub {

// Reads the result fields of a reply in order (see transport/reply_fields.h).
using Reply = nqrpc::ReplyFields;

// `ok` as the int result of a 1/0 call; on failure the transport's error text of `cd`
// becomes the last-error text.
int Finish(ConnectDescr* cd, bool ok);

// A null text argument is sent as an empty field.
inline const char* Str(const char* text) {
  return text != nullptr ? text : "";
}

// Empties a caller's output text when there is one.
inline void Empty(char* out) {
  if (out != nullptr) out[0] = '\0';
}

// True when the server's version text is exactly "1.1" (the oldest request formats).
bool IsOldestServer(ConnectDescr* cd);

// The scrambled hexadecimal form of a password (83 characters at most). False, with
// the last-error text set, when the password is too long for it.
bool ScramblePassword(const char* plain, std::string& hex);

// The local ANSI code page.
int LocalAnsiCodePage();

}  // namespace serverstub
