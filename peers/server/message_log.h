// The server's message log: one entry for every administrative change, made in the
// same transaction as the change, and announced with "new_messagelog_entry". The log
// is bounded: beyond its maximum number of entries, and past its maximum age, the
// oldest entries are dropped as new ones are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::server {

class Session;
class Store;
class Transaction;

enum class MessageType { kInformation = 0, kWarning = 1, kError = 2 };

// How much of the log is kept; 0 in either field: no limit of that kind.
struct MessageLogRetention {
  int64_t max_entries = 100000;
  int max_age_days = 365;
};

// Sets the store's retention (the defaults above until called) and applies it at once.
void SetMessageLogRetention(Store& store, const MessageLogRetention& retention);

// Appends an entry stamped with the current local date and time. `source` names who
// did it ("admin alice", "loopback 127.0.0.1"). Drops the entries the retention no
// longer keeps, in the same transaction.
void AppendMessage(Transaction& tx, MessageType type, std::string_view source,
                   std::string_view description, std::string_view extended = "");

// Appends an information entry "<text>" with the session's administrator and the
// client's address as its source, as part of the change `tx` commits.
void LogAdminChange(Transaction& tx, Session& session, const std::string& text);

// The same for a warning or error entry (type 1 or 2).
void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text);

// A name a client offered (and the server may not know), cut for the log so that a
// hostile client cannot fill the store with it: at most 64 characters, then "...".
std::string OfferedName(std::string_view name);

}  // namespace qorv::server
