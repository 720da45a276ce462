// The users table as the whole server sees it: a user's stored record, its insert,
// and the folder the user's data lives in, inside the data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peers/server/store.h"

namespace qorv::server {

class Server;

struct UserRecord {
  int64_t id = 0;
  std::string name;
  int64_t user_id = 0;
  std::string password;
  std::string configuration;
  std::string data_path;
  std::string text4, text5;
  int64_t int6 = 0, int7 = 0, int8 = 0, unsigned8 = 0, unsigned9 = 0, int9 = 0;
  int64_t flags = 0, active = 1, protected_flag = 0;
  int64_t org_id = 1;
  std::string organization;
};

// Inserts `user` (its id, data path and organization name aside: the row gets a new
// id, an empty data path and the organization `org_id`), created now. The caller has
// checked that the name is free and the configuration and organization exist.
void InsertUser(Transaction& tx, const UserRecord& user);

// The user called `name` (compared without regard to case), or nullopt.
std::optional<UserRecord> LoadUser(Transaction& tx, const std::string& name);

// Every user, by name.
std::vector<UserRecord> AllUsers(Transaction& tx);

// The users a list of node names covers: each name a user or an organization (with
// everything below it); "__$&$§!__" stands for the whole server. Unknown names are
// returned in `unknown`.
std::vector<UserRecord> UsersOfNodes(Transaction& tx, const std::vector<std::string>& nodes,
                                     std::vector<std::string>& unknown);

// The user's data folder relative to the data folder: the stored data path when it
// is a name inside the data folder, else "Users/<name>" with characters that cannot
// be in a folder name replaced by "_".
std::string UserFolderRelative(const UserRecord& user);

// The full local path of the user's data folder.
std::string UserFolder(Server& server, const UserRecord& user);

// For a user being deleted: moves its data folder, when it is the one a new user of
// the same name would be given, aside to "<folder>.deleted-<date and time>". The data
// is kept, and a later user of that name starts without it. The folder's new path
// ("" when there was nothing to move), or nullopt when it could not be moved.
std::optional<std::string> SetDataAside(Server& server, const UserRecord& user);

}  // namespace qorv::server
