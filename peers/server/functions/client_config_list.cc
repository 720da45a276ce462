// The configurations of the server as a whole:
//   "nqcGetConfigList~~max"            the names of every configuration, sorted, at most
//                                      `max` (a count, then the names)
//   "nqsDeleteConfiguration~~name"     deletes a configuration with its values and sets;
//                                      the default configuration, the unassigned one and
//                                      one that users still use are refused
// The configuration "<Unassigned>" holds the backup sets that belong to no
// configuration; it always exists.
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {

// Families run in name order: this one after "core", which makes the table.
QORV_STORE_MIGRATION("core_unassigned_config", 1,
                     "INSERT OR IGNORE INTO configurations(name) VALUES('<Unassigned>');");

namespace {

constexpr char kUnassigned[] = "<Unassigned>";

QORV_SERVER_FUNCTION("nqcGetConfigList", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::vector<std::string> names;
  Transaction tx(session.store());
  Statement query = tx.Prepare("SELECT name FROM configurations ORDER BY name COLLATE NOCASE");
  while (query.Step()) names.push_back(query.Text(0));
  tx.Commit();
  size_t count = std::min(names.size(), static_cast<size_t>(std::max(args.Int(0), 0)));
  Reply reply = Ok(static_cast<int64_t>(count));
  for (size_t i = 0; i < count; ++i) reply.body += "~~" + names[i];
  return reply;
}

QORV_SERVER_FUNCTION("nqsDeleteConfiguration", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string name = ConfigurationName(args.Text(0));
  if (name.empty()) return Fail("No configuration given");
  Transaction tx(session.store());
  if (!ConfigurationExists(tx, name)) return Fail("The configuration " + name + " does not exist");
  if (strcasecmp(name.c_str(), kUnassigned) == 0) {
    return Fail("The configuration " + name + " cannot be deleted");
  }
  if (strcasecmp(name.c_str(), DefaultConfiguration(tx).c_str()) == 0) {
    return Fail("The configuration " + name + " is the default configuration");
  }
  Statement users = tx.Prepare("SELECT COUNT(*) FROM users WHERE configuration = ? COLLATE NOCASE");
  users.Bind(name);
  int64_t using_it = users.Step() ? users.Int(0) : 0;
  if (using_it > 0) {
    return Fail("The configuration " + name + " is used by " + std::to_string(using_it) +
                " user(s)");
  }
  tx.Exec("DELETE FROM client_config_values WHERE configuration = ?", name);
  tx.Exec("DELETE FROM client_save_set_entries WHERE configuration = ?", name);
  tx.Exec("DELETE FROM client_save_sets WHERE configuration = ?", name);
  tx.Exec("DELETE FROM configurations WHERE name = ?", name);
  LogAdminChange(tx, session, "Configuration deleted: " + name);
  tx.Event("clientconfigchanged\t" + name);
  tx.Commit();
  return Ok();
}

}  // namespace
}  // namespace qorv::server
