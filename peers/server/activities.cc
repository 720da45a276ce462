/*
 * Keeps the activities table in the "logs" store. BeginActivity inserts a Running row stamped with
 * the local start time and the session's admin, and EndActivity sets its finish time and status.
 * EndInterruptedActivities marks every leftover Running row as failed. Store errors are swallowed
 * throughout: an id of 0 means nothing was recorded, and EndActivity then does nothing.
 */
#include "peers/server/activities.h"

#include <ctime>

#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

// finished stays '' until the activity ends.
QORV_STORE_MIGRATION("logs", 1,
                     "CREATE TABLE activities("
                     "  id INTEGER PRIMARY KEY, started TEXT NOT NULL,"
                     "  finished TEXT NOT NULL DEFAULT '', operation TEXT NOT NULL,"
                     "  subject TEXT NOT NULL, admin TEXT NOT NULL,"
                     "  status TEXT NOT NULL);");

// Year-first, fixed-width stamps sort by time as plain text; the 19 characters fit easily in 32
// bytes.
std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

}  // namespace

int64_t BeginActivity(Session& session, const std::string& operation, const std::string& subject) {
  try {
    Transaction tx(session.store());
    tx.Exec(
        "INSERT INTO activities(started, operation, subject, admin, status)"
        " VALUES (?, ?, ?, ?, 'Running')",
        Now(), operation, subject, session.admin());
    // Read inside the same transaction, before commit. Any store error returns 0 instead, which
    // callers take as unrecorded.
    int64_t id = tx.LastInsertId();
    tx.Event("newactivity");
    tx.Commit();
    return id;
  } catch (const StoreError&) {
    return 0;
  }
}

void EndActivity(Session& session, int64_t id, const std::string& status) {
  if (id == 0) return;
  try {
    Transaction tx(session.store());
    tx.Exec("UPDATE activities SET finished = ?, status = ? WHERE id = ?", Now(), status, id);
    tx.Event("newactivity");
    tx.Commit();
  } catch (const StoreError&) {
    // The record stays "Running"; the operation's own result is what counts.
  }
}

// Unlike EndActivity, raises no "newactivity" event.
void EndInterruptedActivities(Store& store) {
  try {
    Transaction tx(store);
    tx.Exec(
        "UPDATE activities SET finished = ?, status = 'Failed: interrupted'"
        " WHERE status = 'Running'",
        Now());
    tx.Commit();
  } catch (const StoreError&) {
    // The rows stay "Running"; serving goes on regardless.
  }
}

}  // namespace qorv::server
