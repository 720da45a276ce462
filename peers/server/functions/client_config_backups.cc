// Client-configuration server functions about special folders and a user's backups:
//   "nqcInitSpecialFolderNames": the include names (a count, then the names), then the
//     exclude names
//   "nqcGetListOfBackups~~user~~max": the backup sets of the user's configuration
//   "nqcGetRevisions~~file~~user~~max": the revisions of a file kept in the user's data
//     folder (every file of that name), newest first, as "ddmmyyyy hhmmss" texts
//   "nqcGetBackedUpFiles~~user~~set~~folder~~pattern[~~flags]": remembers the files of
//     the user's data folder (below `folder`, matching `pattern`, "" all)
//   "nqcWriteFileListForRestore~~file~~flags": writes them, one wire path a line, into
//     `file` among the transferred files, for the client to fetch
// Name lists never hold more than the `max` the client asked for.
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/client_config_state.h"
#include "peers/server/users_table.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "platform/side_file.h"

namespace qorv::server {
namespace {

using namespace client_config;
namespace fs = std::filesystem;

// Sent in this order as the include list of nqcInitSpecialFolderNames.
const char* const kIncludeFolders[] = {"My Documents", "Desktop",         "Favorites",
                                       "My Pictures",  "My Music",        "Start Menu",
                                       "Templates",    "Application Data"};
// Sent after the include list, as the exclude list.
const char* const kExcludeFolders[] = {"Temporary Internet Files", "Cookies", "History",
                                       "Recycle Bin", "Temp"};

// Answers the count first, then the names each preceded by "~~". A negative max counts as zero,
// and 5 names with max 3 send the first three.
Reply NameList(const std::vector<std::string>& names, int max) {
  size_t count = std::min(names.size(), static_cast<size_t>(std::max(max, 0)));
  Reply reply = Ok(static_cast<int64_t>(count));
  for (size_t i = 0; i < count; ++i) reply.body += "~~" + names[i];
  return reply;
}

std::string DosText(fs::file_time_type stamp) {
  // file_time_type's clock need not be system_clock. The stamp is shifted by the gap between the
  // two clocks' current readings, then cut to whole seconds.
  auto system = std::chrono::time_point_cast<std::chrono::seconds>(
      stamp - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  // Local time in day-month-year order. tm_mon starts at 0 and tm_year counts from 1900, hence the
  // +1 and +1900.
  std::snprintf(text, sizeof text, "%02d%02d%04d %02d%02d%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Every regular file below `folder`, in name order.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // Any error ends the walk quietly: a missing or unreadable folder yields an empty or partial
  // list, not a failure.
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Sorting by path makes the order independent of the order the directory walk happens to use.
  std::sort(files.begin(), files.end());
  return files;
}

// Reads the user and commits at once. The result is nullopt for an unknown user, otherwise the
// folder that UserFolder derives from the server and the record.
std::optional<std::string> UserDataFolder(Session& session, const std::string& user_name) {
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, user_name);
  tx.Commit();
  if (!user) return std::nullopt;
  return UserFolder(session.server(), *user);
}

QORV_SERVER_FUNCTION("nqcInitSpecialFolderNames", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  // The include count opens the reply body; the exclude count follows the include names as one
  // more "~~" field.
  Reply reply = Ok(static_cast<int64_t>(std::size(kIncludeFolders)));
  for (const char* name : kIncludeFolders) reply.body += std::string("~~") + name;
  reply.body += "~~" + std::to_string(std::size(kExcludeFolders));
  for (const char* name : kExcludeFolders) reply.body += std::string("~~") + name;
  return reply;
}

QORV_SERVER_FUNCTION("nqcGetListOfBackups", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, args.Text(0));
  if (!user) return Fail("User " + args.Text(0) + " not found");
  std::vector<std::string> names = SaveSetNames(tx, user->configuration);
  tx.Commit();
  return NameList(names, args.Int(1));
}

QORV_SERVER_FUNCTION("nqcGetRevisions", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::optional<std::string> folder = UserDataFolder(session, args.Text(1));
  if (!folder) return Fail("User " + args.Text(1) + " not found");
  std::string wanted = args.Text(0);
  // Keeps only the part after the last back or forward slash, so "C:\Docs\a.txt" is matched as
  // "a.txt".
  size_t cut = wanted.find_last_of("\\/");
  if (cut != std::string::npos) wanted = wanted.substr(cut + 1);
  if (wanted.empty()) return Fail("No file name given");
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  for (const fs::path& file : FilesBelow(*folder)) {
    // The name is compared without case. Every file of that name anywhere below the folder counts
    // as a revision.
    if (strcasecmp(file.filename().c_str(), wanted.c_str()) != 0) continue;
    std::error_code ec;
    // Files whose time cannot be read are left out.
    fs::file_time_type stamp = fs::last_write_time(file, ec);
    if (!ec) found.emplace_back(stamp, DosText(stamp));
  }
  // Sorting on the raw stamp, not on the text, matters because the text begins with the day and
  // would not sort by age.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> names;
  for (const auto& entry : found) names.push_back(entry.second);
  return NameList(names, args.Int(2));
}

QORV_SERVER_FUNCTION("nqcGetBackedUpFiles", kLoggedIn) {
  // Clients of the oldest format send three arguments, with no pattern or flags; all others send
  // five.
  size_t count = session.OldestFormat() ? 3 : 5;
  if (!args.Has(count)) return Fail(args.CountError(count));
  std::optional<std::string> folder = UserDataFolder(session, args.Text(0));
  if (!folder) return Fail("User " + args.Text(0) + " not found");
  fs::path base = *folder;
  // An empty folder argument means the whole data folder. Any other is accepted only if PathBelow
  // resolves it inside that folder.
  if (!args.Text(2).empty()) {
    std::optional<std::string> below = PathBelow(*folder, args.Text(2));
    if (!below) return Fail("The folder " + args.Text(2) + " is not allowed");
    base = *below;
  }
  // Without a pattern every file matches.
  std::string pattern = count == 5 ? args.Text(3) : "";
  EditState& state = State(session);
  // Each call replaces the list that an earlier call remembered.
  state.backed_up_files.clear();
  for (const fs::path& file : FilesBelow(base)) {
    // fnmatch applies shell wildcards, ignoring case, to the file name only, never to its folder
    // part.
    if (!pattern.empty() && fnmatch(pattern.c_str(), file.filename().c_str(), FNM_CASEFOLD) != 0) {
      continue;
    }
    // Paths are kept relative to the user's data folder even when the walk started in a subfolder
    // below it.
    state.backed_up_files.push_back(WirePath(file.lexically_relative(*folder).string()));
  }
  // The flag separates "asked, none found" from "never asked"; only the second is refused by
  // nqcWriteFileListForRestore.
  state.backed_up_files_known = true;
  return Ok();
}

QORV_SERVER_FUNCTION("nqcWriteFileListForRestore", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  EditState& state = State(session);
  if (!state.backed_up_files_known) return Fail("No backed-up files have been asked for");
  // The target must resolve below the server's files folder; any other name is refused.
  std::optional<std::string> below = PathBelow(session.server().files_dir(), args.Text(0));
  if (!below) return Fail("The file name " + args.Text(0) + " is not allowed");
  const std::string& path = *below;
  if (!CreateParentFolders(path)) return Fail("Cannot create the folder for " + args.Text(0));
  std::string text;
  // One name per line, each ending in CRLF. An empty list writes an empty file.
  for (const std::string& name : state.backed_up_files) text += name + "\r\n";
  std::string reason;
  if (!platform::WriteFileInPlace(path, text, true, reason))
    return Fail("Cannot write " + args.Text(0));
  return Ok();
}

}  // namespace
}  // namespace qorv::server
