// Restores of a user's backed-up data into a folder of the data folder.
//   "nqsSetupRestoreUser~~user~~source~~dosTime~~destination~~overwrite~~pattern~~
//    subfolders~~request~~0" keeps a restore under the name `request`: the files of
//    the user's folder `source` ("" all), changed at or before `dosTime` (0 any),
//    matching `pattern` ("" or "*" all), in subfolders too when `subfolders` is 1,
//    go to `destination` ("" Restore\<user>); an existing file is asked about
//    (overwrite 0), replaced (1) or kept (2).
//   "nqsRestore~~request~~0~~0" runs it as a long operation, asking the client with
//    "RetrieveOverwritePrompt~~<file>" before replacing (answer 1 replace, 0 keep).
//    A request that names no restore but a user restores all of that user's data
//    the default way. A log of every restore goes into the user's "Logs" folder.
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/data_ops_long.h"
#include "peers/server/users_table.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "platform/locale.h"
#include "platform/side_file.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

QORV_STORE_MIGRATION("restore", 1,
                     "CREATE TABLE restore_jobs("
                     "  request TEXT PRIMARY KEY COLLATE NOCASE, user TEXT NOT NULL,"
                     "  source TEXT NOT NULL, dos_time INTEGER NOT NULL,"
                     "  destination TEXT NOT NULL, overwrite INTEGER NOT NULL,"
                     "  pattern TEXT NOT NULL, subfolders INTEGER NOT NULL);");

enum Overwrite { kAsk = 0, kAlways = 1, kNever = 2 };

struct RestoreJob {
  std::string user, source, destination, pattern = "*";
  unsigned long dos_time = 0;
  int overwrite = kAsk;
  int subfolders = 1;
};

std::time_t FromDos(unsigned long v) {
  std::tm t{};
  t.tm_year = static_cast<int>((v >> 25) + 80);
  t.tm_mon = static_cast<int>((v >> 21) & 15) - 1;
  t.tm_mday = static_cast<int>((v >> 16) & 31);
  t.tm_hour = static_cast<int>((v >> 11) & 31);
  t.tm_min = static_cast<int>((v >> 5) & 63);
  t.tm_sec = static_cast<int>((v & 31) * 2);
  t.tm_isdst = -1;
  return std::mktime(&t);
}

QORV_SERVER_FUNCTION("nqsSetupRestoreUser", kLoggedIn) {
  if (!args.Has(9)) return Fail(args.CountError(9));
  RestoreJob job{args.Text(0),  args.Text(1), args.Text(3), args.Text(5),
                 args.ULong(2), args.Int(4),  args.Int(6)};
  std::string request = args.Text(7);
  if (request.empty()) return Fail("No name given for the restore");
  if (job.overwrite < kAsk || job.overwrite > kNever) return Fail("Unknown overwrite mode");
  if (job.subfolders != 0 && job.subfolders != 1) return Fail("Subfolders must be 0 or 1");
  if (!NormaliseClientPath(job.source)) return Fail(RefusedPathText(job.source));
  if (!ConfinedPath(session.server().data_dir(), job.destination)) {
    return Fail(RefusedPathText(job.destination));
  }
  if (job.dos_time != 0 && FromDos(job.dos_time) == -1) return Fail("The date is not valid");
  Transaction tx(session.store());
  if (!LoadUser(tx, job.user)) return Fail("User " + job.user + " not found");
  tx.Exec(
      "INSERT OR REPLACE INTO restore_jobs(request, user, source, dos_time, destination,"
      " overwrite, pattern, subfolders) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      request, job.user, job.source, static_cast<int64_t>(job.dos_time), job.destination,
      job.overwrite, job.pattern, job.subfolders);
  LogAdminChange(tx, session, "Restore " + request + " of user " + job.user + " set up");
  tx.Commit();
  return Ok();
}

struct Candidate {
  fs::path from;
  std::string relative;  // to the source folder, '/' between the parts
  uint64_t size;
};

// Copies through a side file of its own, on the disk before it takes the name, so
// that neither a failed copy nor a crash leaves a damaged file in place of a good one
// and no file beside the target is taken for scratch space. Without `replace` a file
// that appeared at `to` during the copy is kept: false with `kept` set.
bool CopyOver(const fs::path& from, const fs::path& to, bool replace, bool& kept,
              std::string& error) {
  kept = false;
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  std::string temporary = platform::SideName(to.string(), "restoring");
  if (!fs::copy_file(from, temporary, ec)) {
    error = ec.message();
    if (ec != std::errc::file_exists) fs::remove(temporary, ec);
    return false;
  }
  if (!platform::SyncFile(temporary) || !platform::RenameInto(temporary, to.string(), replace)) {
    kept = errno == EEXIST && !replace;
    error = std::strerror(errno);
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// The restore kept under `request`, or, when there is none, all of the user of
// that name restored the default way. `user` is set when the user exists.
RestoreJob LoadRestoreJob(Session& session, const std::string& request,
                          std::optional<UserRecord>& user) {
  RestoreJob job;
  Transaction tx(session.store());
  Statement read = tx.Prepare(
      "SELECT user, source, dos_time, destination, overwrite, pattern, subfolders"
      " FROM restore_jobs WHERE request = ?");
  read.Bind(request);
  if (read.Step()) {
    job = {read.Text(0),
           read.Text(1),
           read.Text(3),
           read.Text(5),
           static_cast<unsigned long>(read.Int(2)),
           static_cast<int>(read.Int(4)),
           static_cast<int>(read.Int(6))};
  } else {
    job.user = request;
  }
  user = LoadUser(tx, job.user);
  tx.Commit();
  return job;
}

// The files below `source` (or `source` itself) that the job restores, by their
// relative names; chosen before anything is written. The user's own "Logs" folder
// is never restored.
std::vector<Candidate> ChooseFiles(const fs::path& source, const fs::path& userFolder,
                                   const RestoreJob& job) {
  std::vector<Candidate> files;
  std::time_t limit = job.dos_time != 0 ? FromDos(job.dos_time) : 0;
  std::string pattern = job.pattern.empty() ? "*" : job.pattern;
  std::error_code ec;
  const fs::path base = fs::is_directory(source, ec) ? source : source.parent_path();
  auto consider = [&](const fs::path& path) {
    std::error_code typeError;
    if (fs::is_symlink(path, typeError) || !fs::is_regular_file(path, typeError)) return;
    std::string relative = fs::path(path).lexically_relative(base).generic_string();
    if (relative.starts_with("Logs/") && source == userFolder) return;
    if (fnmatch(pattern.c_str(), path.filename().c_str(), FNM_CASEFOLD) != 0) return;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;
    if (limit != 0 && info.st_mtime > limit) return;
    files.push_back({path, relative, static_cast<uint64_t>(info.st_size)});
  };
  if (!fs::is_directory(source, ec)) {
    consider(source);
  } else if (job.subfolders) {
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
      consider(it->path());
    }
  } else {
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
      consider(it->path());
    }
  }
  std::sort(files.begin(), files.end(),
            [](const Candidate& a, const Candidate& b) { return a.relative < b.relative; });
  return files;
}

// One restore under way: copies the chosen files into the destination, asking the
// client where the job says so, and keeps the lines of its log.
class RestoreRun {
 public:
  RestoreRun(Session& session, const RestoreJob& job, std::string destination)
      : session_(session), job_(job), destination_(std::move(destination)) {}

  // Restores every file in turn. False with `error` set when one cannot be restored,
  // the client has gone or the operation was cancelled.
  bool CopyAll(const std::vector<Candidate>& files, const ProgressFn& progress,
               std::string& error) {
    for (const Candidate& file : files) {
      Outcome outcome = CopyOne(file, error);
      if (outcome == Outcome::kFailed) return false;
      // Only restored files count as progress.
      if (outcome == Outcome::kRestored &&
          !progress(1, WirePath(file.relative), static_cast<unsigned long>(file.size))) {
        return false;
      }
    }
    return true;
  }

  int restored() const { return restored_; }
  int kept() const { return kept_; }
  std::vector<std::string>& log() { return log_; }

 private:
  enum class Outcome { kRestored, kKept, kFailed };

  // Restores one file, or keeps the one in its place. kFailed with `error` set.
  Outcome CopyOne(const Candidate& file, std::string& error) {
    const std::string& data = session_.server().data_dir();
    fs::path target = fs::path(destination_) / file.relative;
    std::string shown = WirePath(fs::path(target).lexically_relative(data).generic_string());
    if (!IsInsideFolder(data, target.string())) {
      error = RefusedPathText(shown);
      return Outcome::kFailed;
    }
    bool replace = job_.overwrite == kAlways;
    std::error_code ec;
    if (fs::exists(target, ec)) {
      if (job_.overwrite == kAsk) {
        std::optional<int> answer = session_.OverwritePrompt(shown);
        if (!answer) {
          error = "The client has gone";
          return Outcome::kFailed;
        }
        replace = *answer != 0;
      }
      if (!replace) return Keep(shown);
    }
    std::string reason;
    bool appeared = false;
    if (!CopyOver(file.from, target, replace, appeared, reason)) {
      if (appeared) return Keep(shown);  // written meanwhile, and not ours to replace
      error = "Cannot restore " + shown + ": " + reason;
      return Outcome::kFailed;
    }
    ++restored_;
    log_.push_back("Restored " + shown);
    return Outcome::kRestored;
  }

  Outcome Keep(const std::string& shown) {
    ++kept_;
    log_.push_back("Kept " + shown);
    return Outcome::kKept;
  }

  Session& session_;
  const RestoreJob& job_;
  std::string destination_;
  int restored_ = 0, kept_ = 0;
  std::vector<std::string> log_;
};

// Writes the restore's log into the user's "Logs" folder and its outcome into the
// message log.
void RecordRestore(Session& session, const UserRecord& user, const fs::path& userFolder,
                   RestoreRun& run) {
  std::string outcome =
      std::to_string(run.restored()) + " files restored, " + std::to_string(run.kept()) + " kept";
  run.log().push_back(outcome);
  fs::path logs = userFolder / "Logs";
  std::error_code ec;
  fs::create_directories(logs, ec);
  std::ofstream out(logs / ("Restore_" + platform::FormatLocalNow("%Y%m%d_%H%M%S") + ".log"),
                    std::ios::app);
  for (const std::string& line : run.log()) out << line << "\n";
  Transaction tx(session.store());
  LogAdminChange(tx, session, "User " + user.name + ": " + outcome);
  tx.Commit();
}

QORV_SERVER_FUNCTION("nqsRestore", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::string request = args.Text(0);
  std::optional<UserRecord> user;
  RestoreJob job = LoadRestoreJob(session, request, user);
  if (!user) return Fail("No restore is set up under the name " + request);
  Server& server = session.server();
  fs::path userFolder = UserFolder(server, *user);
  std::string sourceName = *NormaliseClientPath(job.source);
  fs::path source = sourceName.empty() ? userFolder : userFolder / sourceName;
  std::string destinationText = job.destination;
  if (destinationText.empty()) {
    destinationText = "Restore\\" + fs::path(UserFolderRelative(*user)).filename().string();
  }
  std::optional<std::string> destination = ConfinedPath(server.data_dir(), destinationText);
  if (!destination) return Fail(RefusedPathText(destinationText));
  std::error_code ec;
  if (!IsInsideFolder(userFolder.string(), source.string()) || !fs::exists(source, ec)) {
    return Fail("Nothing to restore: " + (job.source.empty() ? user->name : job.source) +
                " holds no backed-up data");
  }

  return RunLongOperation(
      session, "Restore", user->name, [&](const ProgressFn& progress, std::string& error) {
        std::vector<Candidate> files = ChooseFiles(source, userFolder, job);
        uint64_t total = 0;
        for (const Candidate& file : files) total += file.size;
        if (!progress(0, user->name, static_cast<unsigned long>(total))) return false;
        RestoreRun run(session, job, *destination);
        run.log() = {"Restore " + request + " of user " + user->name + " by " + session.admin() +
                         " started " + platform::FormatLocalNow("%Y-%m-%d %H:%M:%S"),
                     "Destination: " + WirePath(destinationText)};
        if (!run.CopyAll(files, progress, error)) return false;
        RecordRestore(session, *user, userFolder, run);
        return true;
      });
}

}  // namespace
}  // namespace qorv::server
