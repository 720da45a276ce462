/*
 * Reads and writes user rows in the server's store and maps each user to a folder inside the
 * server's data folder. Every read uses one SELECT that joins a user to its organization's name,
 * and ReadUser takes the columns by position, so that column list and those indices must change
 * together. UsersOfNodes turns a list of user and organization names into users, walking each
 * organization tree depth first. UserFolder and SetDataAside place the user's folder, falling back
 * to a folder under Users derived from the user's name. Every query runs in a Transaction that the
 * caller passes in.
 */
#include "peers/server/users_table.h"

#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/server.h"

namespace qorv::server {
namespace {

// The column positions 0–18 are the indices ReadUser uses, with the organization's name last. The
// inner join leaves out a user whose org_id matches no organization.
constexpr const char* kSelectUser =
    "SELECT u.id, u.name, u.user_id, u.password, u.configuration, u.data_path, u.text4,"
    " u.text5, u.int6, u.int7, u.int8, u.unsigned8, u.unsigned9, u.int9, u.flags, u.active,"
    " u.protected, u.org_id, o.name FROM users u JOIN organizations o ON o.id = u.org_id";

// unsigned8 and unsigned9 are read through Int like the signed columns.
UserRecord ReadUser(Statement& s) {
  UserRecord u;
  u.id = s.Int(0);
  u.name = s.Text(1);
  u.user_id = s.Int(2);
  u.password = s.Text(3);
  u.configuration = s.Text(4);
  u.data_path = s.Text(5);
  u.text4 = s.Text(6);
  u.text5 = s.Text(7);
  u.int6 = s.Int(8);
  u.int7 = s.Int(9);
  u.int8 = s.Int(10);
  u.unsigned8 = s.Int(11);
  u.unsigned9 = s.Int(12);
  u.int9 = s.Int(13);
  u.flags = s.Int(14);
  u.active = s.Int(15);
  u.protected_flag = s.Int(16);
  u.org_id = s.Int(17);
  u.organization = s.Text(18);
  return u;
}

// Adds the organization's users and those of every organization below it.
void AddOrganization(Transaction& tx, int64_t org, std::set<int64_t>& seen,
                     std::vector<UserRecord>& out) {
  // `seen` is shared by the caller across calls, so an organization reached a second time adds
  // nothing.
  if (!seen.insert(org).second) return;  // a cycle in a broken tree ends here
  Statement users = tx.Prepare(std::string(kSelectUser) + " WHERE u.org_id = ? ORDER BY u.name");
  users.Bind(org);
  while (users.Step()) out.push_back(ReadUser(users));
  Statement children = tx.Prepare("SELECT id FROM organizations WHERE parent_id = ? ORDER BY name");
  children.Bind(org);
  std::vector<int64_t> ids;
  while (children.Step()) ids.push_back(children.Int(0));
  for (int64_t child : ids) AddOrganization(tx, child, seen, out);
}

}  // namespace

// `created` is stamped with the current DOS date-time. id and data_path are not written here.
void InsertUser(Transaction& tx, const UserRecord& user) {
  tx.Exec(
      "INSERT INTO users(name, user_id, password, configuration, text4, text5, int6, int7,"
      " int8, unsigned8, unsigned9, int9, flags, active, protected, org_id, created)"
      " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      user.name, user.user_id, user.password, user.configuration, user.text4, user.text5,
      user.int6, user.int7, user.int8, user.unsigned8, user.unsigned9, user.int9, user.flags,
      user.active, user.protected_flag, user.org_id, static_cast<int64_t>(CurrentDosDateTime()));
}

std::optional<UserRecord> LoadUser(Transaction& tx, const std::string& name) {
  // The name is matched without regard to case. Only the first matching row is returned.
  Statement s = tx.Prepare(std::string(kSelectUser) + " WHERE u.name = ? COLLATE NOCASE");
  s.Bind(name);
  if (!s.Step()) return std::nullopt;
  return ReadUser(s);
}

std::vector<UserRecord> AllUsers(Transaction& tx) {
  std::vector<UserRecord> users;
  Statement s = tx.Prepare(std::string(kSelectUser) + " ORDER BY u.name");
  while (s.Step()) users.push_back(ReadUser(s));
  return users;
}

std::vector<UserRecord> UsersOfNodes(Transaction& tx, const std::vector<std::string>& nodes,
                                     std::vector<std::string>& unknown) {
  std::vector<UserRecord> out;
  std::set<int64_t> seenOrgs;
  for (const std::string& node : nodes) {
    // Either of these two names anywhere in the list discards every other name and returns all
    // users under organization 1. In that case `unknown` stays untouched.
    if (node == "__$&$\xA7!__" || node == "__$&$\xC2\xA7!__") {
      seenOrgs.clear();
      out.clear();
      AddOrganization(tx, 1, seenOrgs, out);
      return out;
    }
  }
  std::set<int64_t> seenUsers;
  for (const std::string& node : nodes) {
    // A name is tried as a user first and only then as an organization, so a name that matches
    // both is taken as the user. Users are deduplicated by row id: for {"ann", "Sales"} with ann
    // in Sales, ann appears once, where she was first found.
    if (std::optional<UserRecord> user = LoadUser(tx, node)) {
      if (seenUsers.insert(user->id).second) out.push_back(*user);
      continue;
    }
    Statement org = tx.Prepare("SELECT id FROM organizations WHERE name = ? COLLATE NOCASE");
    org.Bind(node);
    if (!org.Step()) {
      unknown.push_back(node);
      continue;
    }
    std::vector<UserRecord> below;
    // `seenOrgs` is shared across the names, so an organization already walked, by name or as a
    // child, contributes no users again.
    AddOrganization(tx, org.Int(0), seenOrgs, below);
    for (UserRecord& user : below) {
      if (seenUsers.insert(user.id).second) out.push_back(std::move(user));
    }
  }
  return out;
}

namespace {

// Each character not allowed in a Windows file name, and each control byte, becomes '_'; "." and
// ".." become "_" so the folder is never Users itself or its parent. For example, "a/b:c" gives
// "Users/a_b_c".
std::string DefaultRelative(const UserRecord& user) {
  std::string name;
  for (char c : user.name) {
    bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    name += bad ? '_' : c;
  }
  if (name == "." || name == "..") name = "_";
  return "Users/" + name;
}

}  // namespace

std::string UserFolderRelative(const UserRecord& user) {
  if (!user.data_path.empty()) {
    // A stored data path is used when NormaliseClientPath accepts it and yields a non-empty path;
    // otherwise the name-derived folder is used.
    std::optional<std::string> relative = NormaliseClientPath(user.data_path);
    if (relative && !relative->empty()) return *relative;
  }
  return DefaultRelative(user);
}

std::string UserFolder(Server& server, const UserRecord& user) {
  // A stored data path that resolves outside the data folder (through a link) is
  // not followed; the user's default folder is used instead.
  if (std::optional<std::string> path = ConfinedPath(server.data_dir(), UserFolderRelative(user))) {
    return *path;
  }
  return server.data_dir() + "/" + DefaultRelative(user);
}

std::optional<std::string> SetDataAside(Server& server, const UserRecord& user) {
  // An empty string means nothing was moved: the user has a data path of its own, or the default
  // folder does not exist. nullopt means only that the rename failed.
  if (UserFolderRelative(user) != DefaultRelative(user)) return std::string();
  std::string folder = UserFolder(server, user);
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return std::string();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string aside = folder + ".deleted-" + stamp;
  // When "<folder>.deleted-<stamp>" is taken, "-2", "-3" and so on are appended until a free name
  // is found.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = folder + ".deleted-" + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(folder, aside, ec);
  if (ec) return std::nullopt;
  return aside;
}

}  // namespace qorv::server
