// Error texts of the transport: numbered messages, system texts for error codes, the
// composition rule for a descriptor's error text, and the handling of socket failures.
#pragma once

#include <string>

#include "common/message_numbers.h"
#include "transport/descriptor.h"

namespace nqrpc {

// Numbered messages of the message-text module used by the transport.
using common::kMsgConnectFailed;
using common::kMsgEmptyUserName;
using common::kMsgFileExists;
using common::kMsgFileToSendNotFound;
using common::kMsgInvalidDescriptor;
using common::kMsgLoginRefused;
using common::kMsgMalformedReply;
using common::kMsgNoMoreArguments;
using common::kMsgNotConnected;
using common::kMsgNotifierBadArguments;
using common::kMsgSocketFailure;

// Raised inside the transport when a socket operation fails (NQRPCEXCEPTION): the
// Windows socket code of the failure and the descriptor.
struct NqrpcException {
  int code;
  ConnectDescr* cd;
};

// Raised inside the transport when a frame header is not ten digits or announces more
// than the codec's bound. The connection has been shut down; `text` says why.
struct ProtocolFailure {
  std::string text;
  ConnectDescr* cd;
};

// Text of message `number` from the message-text module ("" when absent).
std::string MessageText(unsigned number);

// The system's text for an error code: <= 9999 (0: the thread's last error code) from
// the system's table, "Message not found for errorcode :%u" when it has none; above
// 9999 the message-text module's message of that number.
std::string SystemText(int code);

// Composes cd's error text from message `message` (0: none), `a` and `b` (null:
// absent), cut at 263 characters; sets the last reply to "0~~" + text and copies the
// text into the process-wide last error text.
void SetError(ConnectDescr* cd, unsigned message, const char* a = nullptr, const char* b = nullptr);

// Empties cd's error text.
void ClearError(ConnectDescr* cd);

// The process-wide last error text (the most recent error of any descriptor).
char* ProcessLastError();
void SetProcessLastError(const char* text);

// Handles a socket failure of a remote call: 11227 with the system text; for codes
// 10004-11004 and 2 the notifier is told "InvalidSocket" and stopped and
// NqrConnectionLost is thrown. Otherwise returns 0.
int HandleSocketFailure(const NqrpcException& failure);

// Handles a protocol failure: its text becomes the error text; returns 0.
int HandleProtocolFailure(const ProtocolFailure& failure);

}  // namespace nqrpc
