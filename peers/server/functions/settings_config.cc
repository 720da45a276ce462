// Server paths and names that concern configurations and users:
//   "nqsSetDefaultConfigName~~name" answers the server's path of the new default
//   "nqsGetNextConfigFileName" answers a free configuration file name and its number
//   "nqsGetNameOfUserDB~~user" answers the path of the user's database file
#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/users_table.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"

namespace qorv::server {
namespace {

QORV_SERVER_FUNCTION("nqsSetDefaultConfigName", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string name = ConfigurationName(args.Text(0));
  if (name.empty()) return Fail("No configuration given");
  Transaction tx(session.store());
  if (!ConfigurationExists(tx, name)) return Fail("The configuration " + name + " does not exist");
  SetSetting(tx, "DefaultConfig", name);
  LogAdminChange(tx, session, "Default configuration set to " + name);
  tx.Event("serverconfigchanged");
  tx.Commit();
  return Ok(ConfigurationWirePath(session.server(), name));
}

// "Config<n>.cfg" with the smallest n from 1 that no configuration uses yet.
QORV_SERVER_FUNCTION("nqsGetNextConfigFileName", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  for (int n = 1;; ++n) {
    std::string name = "Config" + std::to_string(n);
    if (!ConfigurationExists(tx, name)) {
      tx.Commit();
      return Ok(name + ".cfg", n);
    }
  }
}

QORV_SERVER_FUNCTION("nqsGetNameOfUserDB", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, args.Text(0));
  tx.Commit();
  if (!user) return Fail("User " + args.Text(0) + " not found");
  return Ok(WirePath(UserFolder(session.server(), *user) + "/user.cdb"));
}

}  // namespace
}  // namespace qorv::server
