// What the console shows of a user beside its record:
//   "nqsGetUserLoginInfo~~user" answers "1~~last login~~moved": the DOS date and time
//   of the user's last client login (0 when it never logged on) and 1 when the user
//   was moved to another server (it stays here, inactive), else 0.
// The login times live in a table of their own, keyed by the user's id so that a
// rename keeps them; the moves are those recorded by "nqsExportUserToServer".
#include "peers/server/dispatch.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

QORV_STORE_MIGRATION("user_logins", 1,
                     "CREATE TABLE user_logins("
                     "  user_id INTEGER PRIMARY KEY, last_login INTEGER NOT NULL);");

}  // namespace

QORV_SERVER_FUNCTION("nqsGetUserLoginInfo", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  const std::string& name = args.Text(0);
  Transaction tx(session.store());
  Statement user = tx.Prepare(
      "SELECT COALESCE((SELECT l.last_login FROM user_logins l WHERE l.user_id = u.user_id), 0),"
      " EXISTS(SELECT 1 FROM moved_users m WHERE m.name = u.name)"
      " FROM users u WHERE u.name = ?");
  user.Bind(name);
  if (!user.Step()) return Fail("The user " + name + " does not exist");
  Reply reply = Ok(static_cast<unsigned long>(user.Int(0)), static_cast<int>(user.Int(1)));
  tx.Commit();
  return reply;
}

}  // namespace qorv::server
