// File operations on the server's data folder, with names relative to it:
//   "nqsDeleteFile~~path", "nqsRenameFile~~old~~new"
//   "nqsMoveUserData~~user~~folder" (long operation): the user's data moves there and
//    the folder becomes the user's data path
//   "nqsExportData~~user~~folder" (long operation): a copy of the user's data
//   "nqsRestoreMigratedFiles~~path": files moved off to "Migrated\<path>" come back
// The database's own files are never touched.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/data_ops_long.h"
#include "peers/server/users_table.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "platform/side_file.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

// True when `path` is the store's database or one of its companion files.
bool IsStoreFile(Session& session, const fs::path& path) {
  std::error_code ec;
  fs::path store = fs::weakly_canonical(session.store().path(), ec);
  fs::path given = fs::weakly_canonical(path, ec);
  std::string base = store.string(), text = given.string();
  return text == base || text == base + "-wal" || text == base + "-shm" ||
         text == base + "-journal";
}

// A client's name in the data folder, refused when it could leave it or is the data
// folder itself.
std::optional<fs::path> ClientFile(Session& session, const std::string& name) {
  std::optional<std::string> path = ConfinedPath(session.server().data_dir(), name);
  if (!path || NormaliseClientPath(name)->empty()) return std::nullopt;
  return fs::path(*path);
}

QORV_SERVER_FUNCTION("nqsDeleteFile", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::optional<fs::path> path = ClientFile(session, args.Text(0));
  if (!path || IsStoreFile(session, *path)) return Fail(RefusedPathText(args.Text(0)));
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(*path, ec)) && !fs::is_symlink(*path, ec)) {
    return Fail("The file " + args.Text(0) + " does not exist");
  }
  if (!fs::remove(*path, ec)) return Fail("Cannot delete " + args.Text(0) + ": " + ec.message());
  Transaction tx(session.store());
  LogAdminChange(tx, session, "File " + args.Text(0) + " deleted");
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsRenameFile", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  std::optional<fs::path> from = ClientFile(session, args.Text(0));
  std::optional<fs::path> to = ClientFile(session, args.Text(1));
  if (!from || IsStoreFile(session, *from)) return Fail(RefusedPathText(args.Text(0)));
  if (!to || IsStoreFile(session, *to)) return Fail(RefusedPathText(args.Text(1)));
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(*from, ec))) {
    return Fail("The file " + args.Text(0) + " does not exist");
  }
  // A change of case only is a rename of the same file; anything else must not
  // replace an existing file.
  bool sameFile = fs::exists(*to, ec) && fs::equivalent(*from, *to, ec);
  if (fs::exists(fs::symlink_status(*to, ec)) && !sameFile) {
    return Fail("The file " + args.Text(1) + " already exists");
  }
  if (!fs::is_directory(to->parent_path(), ec)) {
    return Fail("The folder of " + args.Text(1) + " does not exist");
  }
  // Refused by the rename itself, too: a file that appeared since the check is kept.
  if (!platform::RenameInto(from->string(), to->string(), sameFile)) {
    if (errno == EEXIST) return Fail("The file " + args.Text(1) + " already exists");
    return Fail("Cannot rename " + args.Text(0) + ": " + std::strerror(errno));
  }
  Transaction tx(session.store());
  LogAdminChange(tx, session, "File " + args.Text(0) + " renamed to " + args.Text(1));
  tx.Commit();
  return Ok();
}

struct DataFile {
  fs::path relative;
  uint64_t size;
};

std::vector<DataFile> ListData(const fs::path& root) {
  std::vector<DataFile> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
    files.push_back({it->path().lexically_relative(root), it->file_size(typeError)});
  }
  std::sort(files.begin(), files.end(),
            [](const DataFile& a, const DataFile& b) { return a.relative < b.relative; });
  return files;
}

// The target of a data move or export: a new or empty folder in the data folder that
// is neither inside the user's folder nor holding it.
std::optional<fs::path> DataTarget(Session& session, const fs::path& userFolder,
                                   const std::string& name, std::string& error) {
  std::optional<fs::path> target = ClientFile(session, name);
  if (!target) {
    error = RefusedPathText(name);
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::exists(*target, ec) && !(fs::is_directory(*target, ec) && fs::is_empty(*target, ec))) {
    error = "The folder " + name + " is not empty";
    return std::nullopt;
  }
  if (IsInsideFolder(userFolder.string(), target->string()) ||
      IsInsideFolder(target->string(), userFolder.string())) {
    error = "The folder " + name + " overlaps the user's data folder";
    return std::nullopt;
  }
  return target;
}

bool CopyTree(const fs::path& from, const fs::path& to, const std::vector<DataFile>& files,
              const ProgressFn& progress, std::string& error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const DataFile& file : files) {
    fs::create_directories((to / file.relative).parent_path(), ec);
    if (!fs::copy_file(from / file.relative, to / file.relative,
                       fs::copy_options::overwrite_existing, ec)) {
      error = "Cannot copy " + WirePath(file.relative.generic_string()) + ": " + ec.message();
      return false;
    }
    if (!progress(1, WirePath(file.relative.generic_string()),
                  static_cast<unsigned long>(file.size))) {
      return false;
    }
  }
  return true;
}

uint64_t TotalSize(const std::vector<DataFile>& files) {
  uint64_t total = 0;
  for (const DataFile& file : files) total += file.size;
  return total;
}

// A user's data folder and the folder a copy of it goes to (`to_name` as the client
// named it).
struct DataCopy {
  UserRecord user;
  fs::path from;
  fs::path to;
  std::string to_name;
};

// The user named by field 0, its data folder, and the target named by field 1 inside
// the data folder. False, with `error` set, when one of them is not acceptable.
bool PrepareDataCopy(Session& session, const Args& args, DataCopy& copy, std::string& error) {
  std::optional<UserRecord> user;
  {
    Transaction tx(session.store());
    user = LoadUser(tx, args.Text(0));
    tx.Commit();
  }
  if (!user) {
    error = "User " + args.Text(0) + " not found";
    return false;
  }
  copy.user = *user;
  copy.from = UserFolder(session.server(), *user);
  std::optional<fs::path> to = DataTarget(session, copy.from, args.Text(1), error);
  if (!to) return false;
  copy.to = *to;
  copy.to_name = args.Text(1);
  return true;
}

// Lists the user's files, announces their total and copies them into a folder of this
// copy alone beside the target, which takes the target's name once complete and only
// while the target is still missing or empty: two copies into one folder never mix,
// and a copy that fails leaves nothing behind.
bool CopyUserData(const DataCopy& copy, const ProgressFn& progress, std::string& reason) {
  std::vector<DataFile> files = ListData(copy.from);
  if (!progress(0, copy.user.name, static_cast<unsigned long>(TotalSize(files)))) return false;
  std::error_code ec;
  fs::create_directories(copy.to.parent_path(), ec);
  fs::path staging = platform::SideName(copy.to.string(), "copying");
  if (!fs::create_directory(staging, ec) || ec) {
    reason = "Cannot create the folder " + copy.to_name + (ec ? ": " + ec.message() : "");
    return false;
  }
  bool copied = CopyTree(copy.from, staging, files, progress, reason);
  // On the disk before it takes the target's name: a move removes the original next.
  if (copied && !platform::SyncTree(staging.string())) {
    copied = false;
    reason = "Cannot write the copy to the disk: " + std::string(std::strerror(errno));
  }
  if (copied) {
    // rename() replaces an empty folder and refuses one that holds anything.
    fs::rename(staging, copy.to, ec);
    if (ec) {
      copied = false;
      reason = ec == std::errc::directory_not_empty || ec == std::errc::file_exists
                   ? "The folder " + copy.to_name + " is not empty"
                   : "Cannot create the folder " + copy.to_name + ": " + ec.message();
    }
  }
  if (copied) platform::SyncFile(copy.to.parent_path().string());
  if (!copied) fs::remove_all(staging, ec);
  return copied;
}

QORV_SERVER_FUNCTION("nqsMoveUserData", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  DataCopy copy;
  std::string error;
  if (!PrepareDataCopy(session, args, copy, error)) return Fail(error);
  std::string newPath = WirePath(*NormaliseClientPath(args.Text(1)));
  return RunLongOperation(
      session, "Move user data", copy.user.name,
      [&](const ProgressFn& progress, std::string& reason) {
        // Copy, switch the user over, then remove the old copy: a failure before the
        // switch leaves the user on the old folder with everything in it.
        if (!CopyUserData(copy, progress, reason)) return false;
        std::error_code ignored;
        try {
          Transaction tx(session.store());
          // Only while the user is still where the copy was taken from: a move or a
          // change made meanwhile by another session is not undone.
          if (tx.Exec("UPDATE users SET data_path = ? WHERE id = ? AND data_path = ?", newPath,
                      copy.user.id, copy.user.data_path) == 0) {
            fs::remove_all(copy.to, ignored);
            reason = "The user " + copy.user.name +
                     " was moved or changed by another session meanwhile; nothing was moved";
            return false;
          }
          LogAdminChange(tx, session, "Data of user " + copy.user.name + " moved to " + newPath);
          tx.Event("user_modified\t" + copy.user.name);
          tx.Commit();
        } catch (const StoreError&) {
          fs::remove_all(copy.to, ignored);
          throw;
        }
        fs::remove_all(copy.from, ignored);
        return true;
      });
}

QORV_SERVER_FUNCTION("nqsExportData", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  DataCopy copy;
  std::string error;
  if (!PrepareDataCopy(session, args, copy, error)) return Fail(error);
  return RunLongOperation(
      session, "Export data", copy.user.name, [&](const ProgressFn& progress, std::string& reason) {
        if (!CopyUserData(copy, progress, reason)) return false;
        Transaction tx(session.store());
        LogAdminChange(tx, session,
                       "Data of user " + copy.user.name + " exported to " + args.Text(1));
        tx.Commit();
        return true;
      });
}

QORV_SERVER_FUNCTION("nqsRestoreMigratedFiles", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::optional<std::string> relative = NormaliseClientPath(args.Text(0));
  if (!relative || relative->empty()) return Fail(RefusedPathText(args.Text(0)));
  std::string data = session.server().data_dir();
  fs::path migrated = fs::path(data) / "Migrated" / *relative;
  fs::path place = fs::path(data) / *relative;
  std::error_code ec;
  if (!IsInsideFolder(data, migrated.string()) || !IsInsideFolder(data, place.string()) ||
      !fs::exists(migrated, ec)) {
    return Fail("No migrated files under " + args.Text(0));
  }
  std::vector<DataFile> files;
  if (fs::is_directory(migrated, ec)) {
    files = ListData(migrated);
  } else {
    files.push_back({fs::path(), 0});
  }
  int restored = 0, kept = 0;
  for (const DataFile& file : files) {
    fs::path from = file.relative.empty() ? migrated : migrated / file.relative;
    fs::path to = file.relative.empty() ? place : place / file.relative;
    if (fs::exists(to, ec)) {  // a newer file took its place: keep both as they are
      ++kept;
      continue;
    }
    fs::create_directories(to.parent_path(), ec);
    if (!platform::RenameInto(from.string(), to.string(), false)) {
      if (errno == EEXIST) {  // written just now
        ++kept;
        continue;
      }
      return Fail("Cannot restore " + WirePath(to.lexically_relative(data).generic_string()) +
                  ": " + std::strerror(errno));
    }
    ++restored;
  }
  if (restored == 0 && kept > 0) {
    return Fail("Every migrated file under " + args.Text(0) + " has been replaced since");
  }
  Transaction tx(session.store());
  LogAdminChange(tx, session,
                 std::to_string(restored) + " migrated files restored under " + args.Text(0) +
                     (kept ? ", " + std::to_string(kept) + " kept" : ""));
  tx.Commit();
  return Ok();
}

}  // namespace
}  // namespace qorv::server
