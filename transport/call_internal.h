// The remote call as the other parts of the transport use it.
#pragma once

#include <cstdarg>

#include "transport/descriptor.h"

namespace nqrpc {

inline constexpr const char* kClientVersion = "5.0";
inline constexpr const char* kUnknownVersion = "<unknown>";

// nqrCall, with a va_list or variadic.
int CallV(ConnectDescr* cd, const char* function, const char* format, va_list args);
int Call(ConnectDescr* cd, const char* function, const char* format, ...);

// Asks "nqrGetServerVersion" and keeps the answer (or "<unknown>") in cd.
void AskServerVersion(ConnectDescr* cd);

// Receives one frame into cd's last reply and makes it the text to parse. Socket
// failures propagate as NqrpcException.
void ReceiveReply(ConnectDescr* cd);

}  // namespace nqrpc
