// The object model's record of changes: every write operation that the server (or,
// for a copy, both servers) accepted is told, once, to the change observer. This is
// the console's audit trail choke point: the nodes, sheets and dialogs all change a
// server through these operations.
#pragma once

#include <string>

#include "peers/console/objectmodel/sfc_object.h"

// One accepted change. `server` is the host name the connection was opened with,
// `login` the administrator it logged on as; `oldValue` and `newValue` are empty
// where the operation has none.
struct SFCChange {
  std::string server;
  std::string login;
  std::string action;  // "Rename user", "Delete organization", "Save configuration", ...
  std::string object;  // the user, organization, configuration, ... it was done to
  std::string oldValue;
  std::string newValue;
};

class SFC_EXPORT SFCChangeObserver {
 public:
  virtual ~SFCChangeObserver() = default;
  // Called on the thread that made the change, after the server accepted it.
  virtual void OnChange(const SFCChange& change) = 0;
};

// The observer of every change (not owned; it must live until it is replaced).
// Null stops the reports. Safe from any thread.
SFC_EXPORT void SFCSetChangeObserver(SFCChangeObserver* observer);

namespace harrow {

// Internal: reports a change made through connection `conid` to the observer.
void RecordChange(int conid, const std::string& action, const std::string& object,
                  const std::string& oldValue = "", const std::string& newValue = "");

}  // namespace harrow
