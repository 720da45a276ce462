// What the console shows of a user beside its record:
//   "nqsGetUserLoginInfo~~user" answers "1~~last login~~moved": the DOS date and time
//   of the user's last client login (0 when it never logged on) and 1 when the user
//   was moved to another server (it stays here, inactive), else 0.
//   "nqsGetOrganizationUsers~~organization" answers "1~~code page~~count" and then,
//   for each user directly in the organization, in name order, 17 fields: name,
//   password (scrambled), configuration, data path, user id, active, protected, int6,
//   flags, created, last backup, text4, text5, unsigned8, unsigned9 (the record, as
//   "nqsGetUserInfo" gives it), last login and moved (as above). One call fills the
//   console's list of a large organization, which would otherwise ask twice per user.
//   A reply stops after the users that fill 16 MiB (count says how many came), well
//   inside the largest frame; the console reads the others one by one.
// The login times live in a table of their own, keyed by the user's id so that a
// rename keeps them; the moves are those recorded by "nqsExportUserToServer".
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/session.h"
#include "peers/server/server.h"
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

QORV_SERVER_FUNCTION("nqsGetOrganizationUsers", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  std::optional<int64_t> organization = FindOrganization(tx, args.Text(0));
  if (!organization) return Fail("The organization " + args.Text(0) + " does not exist");
  Statement users = tx.Prepare(
      "SELECT u.name, u.password, u.configuration, u.data_path, u.user_id, u.active,"
      " u.protected, u.int6, u.flags, u.created, u.last_backup, u.text4, u.text5,"
      " u.unsigned8, u.unsigned9, COALESCE(l.last_login, 0),"
      " EXISTS(SELECT 1 FROM moved_users m WHERE m.name = u.name)"
      " FROM users u LEFT JOIN user_logins l ON l.user_id = u.user_id"
      " WHERE u.org_id = ? ORDER BY u.name");
  users.Bind(*organization);
  std::string rows;
  int64_t count = 0;
  auto u = [&](int column) { return static_cast<unsigned long>(users.Int(column)); };
  auto i = [&](int column) { return static_cast<int>(users.Int(column)); };
  constexpr size_t kMaxRows = size_t{16} << 20;
  while (rows.size() < kMaxRows && users.Step()) {
    for (int text : {0, 1, 2, 3}) internal::AppendField(rows, users.Text(text));
    internal::AppendField(rows, u(4));
    for (int flag : {5, 6, 7}) internal::AppendField(rows, i(flag));
    for (int value : {8, 9, 10}) internal::AppendField(rows, u(value));
    internal::AppendField(rows, users.Text(11));
    internal::AppendField(rows, users.Text(12));
    for (int value : {13, 14, 15}) internal::AppendField(rows, u(value));
    internal::AppendField(rows, i(16) != 0 ? 1 : 0);
    ++count;
  }
  Reply reply = Ok(session.server().options().code_page, count);
  reply.body += rows;
  return reply;
}

}  // namespace qorv::server
