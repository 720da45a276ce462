/*
 * Holds one process-wide change observer in an atomic pointer. RecordChange turns each reported
 * change into an SFCChange, filling in the host and login that the connection was opened with, and
 * hands it to that observer.
 */
#include "peers/console/objectmodel/sfc_audit.h"

#include <atomic>

#include "peers/console/objectmodel/connection_table.h"

namespace {
std::atomic<SFCChangeObserver*> g_observer{nullptr};
}  // namespace

void SFCSetChangeObserver(SFCChangeObserver* observer) { g_observer.store(observer); }

namespace harrow {

void RecordChange(int conid, const std::string& action, const std::string& object,
                  const std::string& oldValue, const std::string& newValue) {
  SFCChangeObserver* observer = g_observer.load();
  // With no observer set, the connection's host and credentials are never looked up.
  if (observer == nullptr) return;
  SFCChange change{ConnectionHost(conid), "", action, object, oldValue, newValue};
  std::string password;
  ConnectionCredentials(conid, change.login, password);
  observer->OnChange(change);
}

}  // namespace harrow
