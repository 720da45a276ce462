// Users: create, read, change, rename, delete, count; the new-user id.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/users_table.h"
#include "peers/server/wire_text.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "transport/codec/scrambler.h"

namespace qorv::server {
namespace {

// The data folders of users being deleted, set aside (see SetDataAside) as the
// deletion goes; put back unless the deletion is committed.
class DataSetAside {
 public:
  explicit DataSetAside(Server& server) : server_(server) {}
  ~DataSetAside() {
    std::error_code ec;
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
      std::filesystem::rename(it->second, it->first, ec);
    }
  }
  DataSetAside(const DataSetAside&) = delete;
  DataSetAside& operator=(const DataSetAside&) = delete;

  // False when the user's folder could not be moved.
  bool Add(const UserRecord& user) {
    std::optional<std::string> aside = SetDataAside(server_, user);
    if (!aside) return false;
    if (!aside->empty()) moved_.emplace_back(UserFolder(server_, user), *aside);
    return true;
  }
  // The deletion is committed: the folders stay aside.
  void Keep() { moved_.clear(); }

 private:
  Server& server_;
  std::vector<std::pair<std::string, std::string>> moved_;  // folder, where it went
};

// The longest user name we keep; longer names could not be read back into the
// clients' 1024-byte buffers together with the other fields.
constexpr size_t kMaxName = 255;

std::string CheckName(const std::string& name) {
  if (name.empty()) return "No user name given";
  if (name.size() > kMaxName) return "The user name is too long";
  if (BreaksReply(name)) return BreaksReplyText("user name");
  return {};
}

// The clients read a user's scrambled password into 84 bytes: 39 characters is the
// longest password whose scrambled hexadecimal form fits.
constexpr size_t kMaxPassword = 39;

void Changed(Transaction& tx, Session& session, std::string_view event, const std::string& user,
             const std::string& what) {
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session), what);
  tx.Event(std::string(event) + "\t" + user);
}

}  // namespace

QORV_SERVER_FUNCTION("nqsGetNewUserID", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  unsigned long id = std::stoul(GetSetting(tx, "NextUserID", "1000"));
  SetSetting(tx, "NextUserID", std::to_string(id + 1));
  tx.Commit();
  return Ok(id);
}

// name, password, configuration, text4, userId, int6, int7, unsigned8, int9,
// organization[, userFlags]: the flags are missing in the oldest format.
QORV_SERVER_FUNCTION("nqsAddNewUser", kLoggedIn) {
  if (!args.HasEither(10, 11)) return Fail(args.CountError(session.OldestFormat() ? 10 : 11));
  const std::string& name = args.Text(0);
  if (std::string error = CheckName(name); !error.empty()) return Fail(error);
  if (args.Text(1).size() > kMaxPassword) return Fail("The password is too long");
  std::string configuration = ConfigurationName(args.Text(2));
  std::string organization = args.Text(9).empty() ? "My Organization" : args.Text(9);
  Transaction tx(session.store());
  if (configuration.empty()) configuration = DefaultConfiguration(tx);
  // "[60025]" tells the command-line program not to undo with a delete: the user
  // that exists is not the one it tried to add.
  if (FindUser(tx, name)) return Fail("[60025] The user " + name + " already exists");
  if (!ConfigurationExists(tx, configuration)) {
    return Fail("The configuration " + configuration + " does not exist");
  }
  std::optional<int64_t> org = FindOrganization(tx, organization);
  if (!org) return Fail("The organization " + organization + " does not exist");
  UserRecord user;
  user.name = name;
  user.user_id = static_cast<int64_t>(args.ULong(4));
  user.password = codec::ScrambleToHex(args.Text(1));
  user.configuration = configuration;
  user.text4 = args.Text(3);
  user.int6 = args.Int(5);
  user.int7 = args.Int(6);
  user.unsigned8 = static_cast<int64_t>(args.ULong(7));
  user.int9 = args.Int(8);
  user.flags = args.Has(11) ? static_cast<int64_t>(args.ULong(10)) : 0;
  user.org_id = *org;
  InsertUser(tx, user);
  Changed(tx, session, "user_created", name, "User " + name + " added to " + organization);
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsDeleteUser", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  const std::string& name = args.Text(0);
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, name);
  if (!user) return Fail("The user " + name + " does not exist");
  tx.Exec("DELETE FROM users WHERE id = ?", user->id);
  Changed(tx, session, "user_deleted", name, "User " + name + " deleted");
  DataSetAside aside(session.server());
  if (!aside.Add(*user)) return Fail("The data folder of " + name + " cannot be set aside");
  tx.Commit();
  aside.Keep();
  return Ok();
}

// Also accepted without a login from this computer: the command-line program checks
// its fixed access code locally and then calls without logging on.
QORV_SERVER_FUNCTION("nqsDeleteAllUsers", kLoopbackOrLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  DataSetAside aside(session.server());
  for (const UserRecord& user : AllUsers(tx)) {
    if (!aside.Add(user)) return Fail("The data folder of " + user.name + " cannot be set aside");
  }
  int count = tx.Exec("DELETE FROM users");
  AppendMessage(tx, MessageType::kWarning, ChangeSource(session),
                "All users deleted (" + std::to_string(count) + ")");
  tx.Event("user_deleted");
  tx.Event("organizationchanged");
  tx.Commit();
  aside.Keep();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsRenameUser", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& from = args.Text(0);
  const std::string& to = args.Text(1);
  if (std::string error = CheckName(to); !error.empty()) return Fail(error);
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, from);
  if (!user) return Fail("The user " + from + " does not exist");
  std::optional<int64_t> other = FindUser(tx, to);
  if (other && *other != user->id) return Fail("The user " + to + " already exists");
  tx.Exec("UPDATE users SET name = ? WHERE id = ?", to, user->id);
  Changed(tx, session, "user_name_change", to, "User " + from + " renamed to " + to);
  // The consoles refresh a user's row on "user_modified": a renamed user is one.
  tx.Event("user_modified\t" + to);
  // A user without a data path of its own keeps its data in a folder named for it:
  // the folder goes with the name, so the data stays the user's and a new user of the
  // old name does not find it.
  std::string old_folder, new_folder;
  if (user->data_path.empty()) {
    UserRecord renamed = *user;
    renamed.name = to;
    old_folder = UserFolder(session.server(), *user);
    new_folder = UserFolder(session.server(), renamed);
  }
  std::error_code ec;
  bool moved = false;
  if (old_folder != new_folder && std::filesystem::exists(old_folder, ec)) {
    // Replaces an empty folder only: data of another user is never mixed in.
    std::filesystem::rename(old_folder, new_folder, ec);
    if (ec) {
      return Fail("The data folder of " + to + " cannot be used" +
                  (ec == std::errc::directory_not_empty || ec == std::errc::file_exists
                       ? ": it holds data already"
                       : ": " + ec.message()));
    }
    moved = true;
  }
  try {
    tx.Commit();
  } catch (const StoreError&) {
    if (moved) std::filesystem::rename(new_folder, old_folder, ec);
    throw;
  }
  return Ok();
}

// password (scrambled), text2 configuration, text3 data path, u4 user id, i5 active,
// i6 protected, i7 int6, text8 organization, code page, u10 flags, u11 created and
// u12 last backup (DOS date and time), text13 text4, text14 text5, u15 unsigned8 and,
// except in the oldest format, u16 unsigned9.
QORV_SERVER_FUNCTION("nqsGetUserInfo", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  Statement query = tx.Prepare(
      "SELECT u.password, u.configuration, u.data_path, u.user_id, u.active, u.protected, "
      "u.int6, o.name, u.flags, u.created, u.last_backup, u.text4, u.text5, u.unsigned8, "
      "u.unsigned9 FROM users u JOIN organizations o ON o.id = u.org_id WHERE u.name = ?");
  query.Bind(args.Text(0));
  if (!query.Step()) return Fail("The user " + args.Text(0) + " does not exist");
  auto u = [&](int column) { return static_cast<unsigned long>(query.Int(column)); };
  auto i = [&](int column) { return static_cast<int>(query.Int(column)); };
  Reply reply = Ok(query.Text(0), query.Text(1), query.Text(2), u(3), i(4), i(5), i(6),
                   query.Text(7), session.server().options().code_page, u(8), u(9), u(10),
                   query.Text(11), query.Text(12), u(13));
  if (!session.OldestFormat()) reply.body += "~~" + std::to_string(u(14));
  return reply;
}

// name, password (scrambled), configuration, data path, text5, user id, int7, int8,
// unsigned9.
QORV_SERVER_FUNCTION("nqsSetUserInfo", kLoggedIn) {
  if (!args.Has(9)) return Fail(args.CountError(9));
  const std::string& name = args.Text(0);
  std::string password;
  if (!args.Text(1).empty() && !codec::UnscrambleHex(args.Text(1), password)) {
    return Fail("The password is not in scrambled form");
  }
  if (password.size() > kMaxPassword) return Fail("The password is too long");
  std::string configuration = ConfigurationName(args.Text(2));
  Transaction tx(session.store());
  std::optional<int64_t> id = FindUser(tx, name);
  if (!id) return Fail("The user " + name + " does not exist");
  if (configuration.empty()) configuration = DefaultConfiguration(tx);
  if (!ConfigurationExists(tx, configuration)) {
    return Fail("The configuration " + configuration + " does not exist");
  }
  tx.Exec(
      "UPDATE users SET password = ?, configuration = ?, data_path = ?, text5 = ?, user_id = ?, "
      "int7 = ?, int8 = ?, unsigned9 = ? WHERE id = ?",
      codec::ScrambleToHex(password), configuration, args.Text(3), args.Text(4), args.ULong(5),
      args.Int(6), args.Int(7), args.ULong(8), *id);
  Changed(tx, session, "user_modified", name, "User " + name + " changed");
  tx.Commit();
  return Ok();
}

// Users in all, active users, protected users.
QORV_SERVER_FUNCTION("nqsGetNUsers", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  Statement query = tx.Prepare(
      "SELECT COUNT(*), COALESCE(SUM(active != 0), 0), COALESCE(SUM(protected != 0), 0) "
      "FROM users");
  query.Step();
  return Ok(static_cast<int>(query.Int(0)), static_cast<int>(query.Int(1)),
            static_cast<int>(query.Int(2)));
}

QORV_SERVER_FUNCTION("nqsCountActiveUsers", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  SetSetting(tx, "CountActiveUsers", std::to_string(args.Int(0)));
  tx.Commit();
  return Ok();
}

namespace {

Reply SetUserFlag(Session& session, const Args& args, const char* column, const char* on_event,
                  const char* off_event, const char* what) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& name = args.Text(0);
  bool on = args.Int(1) != 0;
  Transaction tx(session.store());
  std::string sql = std::string("UPDATE users SET ") + column + " = ? WHERE name = ?";
  if (tx.Exec(sql, on ? 1 : 0, name) == 0) return Fail("The user " + name + " does not exist");
  Changed(tx, session, on ? on_event : off_event, name,
          "User " + name + (on ? " set " : " cleared ") + what);
  tx.Commit();
  return Ok();
}

}  // namespace

QORV_SERVER_FUNCTION("nqsSetActive", kLoggedIn) {
  return SetUserFlag(session, args, "active", "user_active", "user_inactive", "active");
}

QORV_SERVER_FUNCTION("nqsSetProtected", kLoggedIn) {
  return SetUserFlag(session, args, "protected", "protected_mode", "unprotected_mode", "protected");
}

QORV_SERVER_FUNCTION("nqsClearPassword", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  const std::string& name = args.Text(0);
  Transaction tx(session.store());
  if (tx.Exec("UPDATE users SET password = ? WHERE name = ?", codec::ScrambleToHex(""), name) ==
      0) {
    return Fail("The user " + name + " does not exist");
  }
  Changed(tx, session, "pw_cleared", name, "Password of user " + name + " cleared");
  tx.Commit();
  return Ok();
}

}  // namespace qorv::server
