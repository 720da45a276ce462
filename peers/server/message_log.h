// The server's message log: one entry for every administrative change, made in the
// same transaction as the change, and announced with "new_messagelog_entry".
#pragma once

#include <string>
#include <string_view>

namespace qorv::server {

class Session;
class Transaction;

enum class MessageType { kInformation = 0, kWarning = 1, kError = 2 };

// Appends an entry stamped with the current local date and time. `source` names who
// did it ("admin alice", "loopback 127.0.0.1").
void AppendMessage(Transaction& tx, MessageType type, std::string_view source,
                   std::string_view description, std::string_view extended = "");

// Appends an information entry "<text>" with the session's administrator and the
// client's address as its source, as part of the change `tx` commits.
void LogAdminChange(Transaction& tx, Session& session, const std::string& text);

// The same for a warning or error entry (type 1 or 2).
void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text);

}  // namespace qorv::server
