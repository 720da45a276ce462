/*
 * Keeps a case-insensitive set of restricted administrator names in the store and refuses those
 * administrators the calls that change the server's configuration. SetAdminRestricted and
 * IsAdminRestricted work on the store. MarkRestrictedSession copies the answer into a per-session
 * flag, which starts false. RestrictedRefusal reads only that flag, so it refuses nothing until
 * MarkRestrictedSession has set it, and it never allows a call that is not logged in to be
 * refused.
 */
#include "peers/server/functions/restricted_admins.h"

#include <array>

#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

// The primary key uses NOCASE collation, so "Admin" and "admin" are one row, and every comparison
// on this column ignores case.
QORV_STORE_MIGRATION("restricted_admins", 1,
                     "CREATE TABLE restricted_admins(name TEXT PRIMARY KEY COLLATE NOCASE);");

struct RestrictedSession {
  bool restricted = false;
};

// The calls that change the server's own configuration (not its users or their
// configurations).
constexpr std::array<std::string_view, 10> kServerConfigurationChanges = {
    "nqsSetServerOptions",
    "nqsSetMessageLogSettings",
    "nqsSetMediaManagementCurrentValues",
    "nqsSetMediaManagementOptions",
    "nqsSetDataGrowthScheduleAndFilter",
    "nqsSetDataProtectionSecurityData",
    "nqsServerUpdateComPorts",
    "nqsServerUpdatePorts",
    "nqsAutoDetectModems",
    "nqsSaveNQServer",
};

}  // namespace

bool SetAdminRestricted(Store& store, std::string_view name, bool restricted, std::string& error) {
  try {
    Transaction tx(store);
    if (restricted) {
      // Because of INSERT OR REPLACE, marking an already restricted name again succeeds and keeps
      // one row. Deleting a name that has no row is not an error either.
      tx.Exec("INSERT OR REPLACE INTO restricted_admins(name) VALUES(?)", name);
    } else {
      tx.Exec("DELETE FROM restricted_admins WHERE name = ?", name);
    }
    tx.Commit();
  } catch (const StoreError& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool IsAdminRestricted(Store& store, std::string_view name) {
  Transaction tx(store);
  Statement query = tx.Prepare("SELECT 1 FROM restricted_admins WHERE name = ?");
  query.Bind(name);
  return query.Step();
}

void MarkRestrictedSession(Session& session, bool restricted) {
  session.Slot<RestrictedSession>().restricted = restricted;
}

std::string RestrictedRefusal(Session& session, std::string_view function) {
  // An empty answer means the call is allowed. The match against the list is exact and
  // case-sensitive, so "nqsSaveNQServer" is refused but "nqssavenqserver" is not.
  if (!session.logged_in() || !session.Slot<RestrictedSession>().restricted) return "";
  for (std::string_view refused : kServerConfigurationChanges) {
    if (function == refused) {
      return "The restricted administrator " + session.admin() +
             " may not change the server's configuration";
    }
  }
  return "";
}

}  // namespace qorv::server
