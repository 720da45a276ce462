#include "peers/server/message_log.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>

#include "peers/server/directory.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

// Dropping entries by age scans the log, so it runs at most this often.
constexpr auto kAgeCheckInterval = std::chrono::minutes(1);
constexpr size_t kMaxOfferedName = 64;

// Kept with the store: every transaction on it appends under the store's lock.
struct RetentionState {
  std::mutex mutex;  // guards the members below (read outside transactions too)
  MessageLogRetention retention;
  std::chrono::steady_clock::time_point next_age_check{};
};

std::string Stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

// Drops what the retention no longer keeps. `newest_id`: the id just written (ids
// only grow while entries exist, so the newest max_entries ids are the ones kept).
void Prune(Transaction& tx, int64_t newest_id, bool check_age_now) {
  RetentionState& state = tx.store().Slot<RetentionState>();
  MessageLogRetention retention;
  bool check_age = check_age_now;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    retention = state.retention;
    auto now = std::chrono::steady_clock::now();
    if (now >= state.next_age_check) {
      check_age = true;
      state.next_age_check = now + kAgeCheckInterval;
    }
  }
  if (retention.max_entries > 0 && newest_id > retention.max_entries) {
    tx.Exec("DELETE FROM messagelog WHERE id <= ?", newest_id - retention.max_entries);
  }
  if (retention.max_age_days > 0 && check_age) {
    std::time_t cutoff = std::time(nullptr) - std::time_t{retention.max_age_days} * 24 * 3600;
    tx.Exec("DELETE FROM messagelog WHERE time < ?", Stamp(cutoff));
  }
}

}  // namespace

void SetMessageLogRetention(Store& store, const MessageLogRetention& retention) {
  RetentionState& state = store.Slot<RetentionState>();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.retention = retention;
  }
  Transaction tx(store);
  Statement newest = tx.Prepare("SELECT COALESCE(MAX(id), 0) FROM messagelog");
  newest.Step();
  Prune(tx, newest.Int(0), true);
  tx.Commit();
}

void AppendMessage(Transaction& tx, MessageType type, std::string_view source,
                   std::string_view description, std::string_view extended) {
  tx.Exec("INSERT INTO messagelog(type, time, source, description, extended) VALUES(?,?,?,?,?)",
          static_cast<int>(type), Stamp(std::time(nullptr)), source, description, extended);
  Prune(tx, tx.LastInsertId(), false);
  tx.Event("new_messagelog_entry");
}

void LogAdminChange(Transaction& tx, Session& session, const std::string& text) {
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session), text);
}

void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text) {
  AppendMessage(tx, type == 1 ? MessageType::kWarning : MessageType::kError, ChangeSource(session),
                text);
}

std::string OfferedName(std::string_view name) {
  if (name.size() <= kMaxOfferedName) return std::string(name);
  return std::string(name.substr(0, kMaxOfferedName)) + "...";
}

}  // namespace qorv::server
