// The activity record: every long operation of the server (user moves, imports and
// exports, data moves, restores, reports) enters a row when it starts and completes
// it when it ends. The activity monitor shows the most recent rows.
#pragma once

#include <cstdint>
#include <string>

namespace qorv::server {

class Session;
class Store;

// Enters a running activity and returns its id (0 when it could not be recorded; the
// operation goes on regardless).
int64_t BeginActivity(Session& session, const std::string& operation, const std::string& subject);

// Completes it: `status` "Completed" or "Failed: <reason>".
void EndActivity(Session& session, int64_t id, const std::string& status);

// Completes, as "Failed: interrupted", the activities a server that stopped without
// ending them (a crash, a kill) left running. For a server that has just opened its
// store, before it serves anyone.
void EndInterruptedActivities(Store& store);

// Records begin and end around one operation; ends as "Failed: interrupted" unless
// Finish was called.
class ActivityScope {
 public:
  ActivityScope(Session& session, const std::string& operation, const std::string& subject)
      : session_(session), id_(BeginActivity(session, operation, subject)) {}
  ~ActivityScope() {
    if (!finished_) EndActivity(session_, id_, "Failed: interrupted");
  }
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

  void Finish(const std::string& status) {
    finished_ = true;
    EndActivity(session_, id_, status);
  }

 private:
  Session& session_;
  int64_t id_;
  bool finished_ = false;
};

}  // namespace qorv::server
