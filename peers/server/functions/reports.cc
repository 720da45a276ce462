// "nqsReport": builds an XML report into the data folder's "tmp" folder and answers
// its file name, which the client then fetches from that folder. The request carries
// the report type and title, the detail level, a size range in megabytes, a date
// range, a reserved 0, the number of node names and the names (users or
// organizations; "__$&$§!__" is the whole server), and a trailing empty field.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <map>
#include <optional>

#include "peers/server/activities.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/client_config_state.h"
#include "peers/server/functions/settings_groups.h"
#include "peers/server/functions/reports_xml.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/users_table.h"
#include "platform/paths.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

// Fields before the node names.
constexpr size_t kFixedFields = 15;
// Report files older than this are removed when a new report is made.
constexpr auto kReportLifetime = std::chrono::hours(24);
// No report lists more rows than this.
constexpr size_t kMaxRecords = 100000;

struct ReportRequest {
  int detail = 0;
  int size_range = 0;
  int64_t size_min_mb = 0, size_max_mb = 0;
  int date_range = 0;
  std::time_t from = 0, to = 0;  // the date range as times (to: end of that day)
  std::vector<UserRecord> users;
};

bool InSizeRange(const ReportRequest& r, uint64_t bytes) {
  uint64_t mb = bytes / (1024 * 1024);
  switch (r.size_range) {
    case 1:
      return mb >= static_cast<uint64_t>(std::max<int64_t>(0, r.size_min_mb));
    case 2:
      return mb <= static_cast<uint64_t>(std::max<int64_t>(0, r.size_max_mb));
    case 3:
      return mb >= static_cast<uint64_t>(std::max<int64_t>(0, r.size_min_mb)) &&
             mb <= static_cast<uint64_t>(std::max<int64_t>(0, r.size_max_mb));
    default:
      return true;
  }
}

bool InDateRange(const ReportRequest& r, std::time_t when) {
  std::time_t now = std::time(nullptr);
  switch (r.date_range) {
    case 1:
      return when >= now - 92 * 24 * 3600;
    case 2:
      return when >= now - 365 * 24 * 3600;
    case 3:
      return when >= r.from && when <= r.to;
    default:
      return true;
  }
}

std::string TimeText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

std::time_t FileTime(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

// Calls `visit` for every file below `root`, in name order, with its name relative to
// `root` (backslashes between folders); a "Logs" folder right below `root` is passed over
// when `skipLogs` (it holds the server's logs of a user, not the user's data).
void ForEachFileUnder(const fs::path& root, bool skipLogs,
                      const std::function<void(const std::string&, const fs::path&)>& visit) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  std::vector<std::pair<std::string, fs::path>> found;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (skipLogs && it.depth() == 0 && it->path().filename() == "Logs") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::string relative = it->path().lexically_relative(root).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    found.emplace_back(std::move(relative), it->path());
  }
  std::sort(found.begin(), found.end());
  for (const auto& [name, path] : found) visit(name, path);
}

// Calls `visit` for every backed-up file of the user (the "Logs" folder apart).
void ForEachFile(Server& server, const UserRecord& user,
                 const std::function<void(const std::string&, const fs::path&)>& visit) {
  ForEachFileUnder(UserFolder(server, user), true, visit);
}

// The files below `root` in the size and date ranges: with detail one row per file
// (user, name, size, time) while rows are allowed, else one row per user (user, count,
// size), none for a user without such files when `skipEmpty`.
void FileRows(const ReportRequest& r, ReportDocument& d, const UserRecord& u,
              const fs::path& root, bool skipLogs, bool skipEmpty) {
  uint64_t files = 0, bytes = 0;
  ForEachFileUnder(root, skipLogs, [&](const std::string& name, const fs::path& path) {
    std::error_code ec;
    uint64_t size = fs::file_size(path, ec);
    std::time_t when = FileTime(path);
    if (ec || !InSizeRange(r, size) || !InDateRange(r, when)) return;
    ++files;
    bytes += size;
    if (r.detail == 1 && d.records.size() < kMaxRecords) {
      d.records.push_back({u.name, name, std::to_string(size), TimeText(when)});
    }
  });
  if (r.detail != 1 && (files > 0 || !skipEmpty)) {
    d.records.push_back({u.name, std::to_string(files), std::to_string(bytes)});
  }
}

using Builder = std::function<void(Session&, const ReportRequest&, ReportDocument&)>;

void OrganizationReport(Session&, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"},   {"ORGANIZATION", "string"}, {"CONFIGURATION", "string"},
               {"USERID", "number"}, {"ACTIVE", "string"},       {"PROTECTED", "string"}};
  for (const UserRecord& u : r.users) {
    d.records.push_back({u.name, u.organization, u.configuration, std::to_string(u.user_id),
                         u.active ? "Yes" : "No", u.protected_flag ? "Yes" : "No"});
  }
}

void ConfigurationReport(Session&, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"CONFIGURATION", "string"}, {"USER", "string"}, {"ORGANIZATION", "string"}};
  std::vector<UserRecord> users = r.users;
  std::stable_sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) {
    return a.configuration < b.configuration;
  });
  for (const UserRecord& u : users) d.records.push_back({u.configuration, u.name, u.organization});
}

// Detailed: one row per file in the size and date ranges; summary: one row per user.
void ChangedFilesReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  if (r.detail == 1) {
    d.columns = {{"USER", "string"}, {"FILE", "string"}, {"SIZE", "number"}, {"MODIFIED", "date"}};
  } else {
    d.columns = {{"USER", "string"}, {"FILES", "number"}, {"SIZE", "number"}};
  }
  for (const UserRecord& u : r.users) {
    FileRows(r, d, u, UserFolder(session.server(), u), true, false);
  }
}

// One row per user whose stored data lies in the size range.
void StorageReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"}, {"FOLDER", "string"}, {"FILES", "number"}, {"SIZE", "number"}};
  for (const UserRecord& u : r.users) {
    uint64_t files = 0, bytes = 0;
    ForEachFile(session.server(), u, [&](const std::string&, const fs::path& path) {
      std::error_code ec;
      uint64_t size = fs::file_size(path, ec);
      if (ec) return;
      ++files;
      bytes += size;
    });
    if (!InSizeRange(r, bytes)) continue;
    std::string folder = UserFolderRelative(u);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    d.records.push_back({u.name, folder, std::to_string(files), std::to_string(bytes)});
  }
}

void BackupLogReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"}, {"LOG", "string"}, {"SIZE", "number"}, {"MODIFIED", "date"}};
  for (const UserRecord& u : r.users) {
    fs::path logs = UserFolder(session.server(), u) + "/Logs";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(logs, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::time_t when = FileTime(file);
      if (!InDateRange(r, when)) continue;
      std::error_code sizeError;
      d.records.push_back({u.name, file.filename().string(),
                           std::to_string(fs::file_size(file, sizeError)), TimeText(when)});
    }
  }
}

// The server's long operations on the users of the report (all of them for the
// whole server).
void ActivityReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"STARTED", "date"},
               {"OPERATION", "string"},
               {"SUBJECT", "string"},
               {"ADMINISTRATOR", "string"},
               {"STATUS", "string"}};
  std::map<std::string, bool> covered;
  for (const UserRecord& u : r.users) covered[u.name] = true;
  Transaction tx(session.store(), ReadSnapshot{});
  Statement read =
      tx.Prepare("SELECT started, operation, subject, admin, status FROM activities ORDER BY id");
  while (read.Step() && d.records.size() < kMaxRecords) {
    if (!covered.count(read.Text(2))) continue;
    d.records.push_back({read.Text(0), read.Text(1), read.Text(2), read.Text(3), read.Text(4)});
  }
  tx.Commit();
}

void MessageLogReport(Session& session, const ReportRequest&, ReportDocument& d) {
  d.columns = {
      {"TYPE", "number"}, {"TIME", "date"}, {"SOURCE", "string"}, {"DESCRIPTION", "string"}};
  Transaction tx(session.store(), ReadSnapshot{});
  Statement read = tx.Prepare("SELECT type, time, source, description FROM messagelog ORDER BY id");
  while (read.Step() && d.records.size() < kMaxRecords) {
    d.records.push_back({std::to_string(read.Int(0)), read.Text(1), read.Text(2), read.Text(3)});
  }
  tx.Commit();
}

// The configurations' asset-tracking values of the users of a report, read once per
// configuration: the tracked types, then the flags for hardware information,
// software information and all files.
class AssetTracking {
 public:
  explicit AssetTracking(Transaction& tx) : tx_(tx) {}
  const std::vector<std::string>& Of(const std::string& configuration) {
    auto found = values_.find(configuration);
    if (found == values_.end()) {
      found = values_
                  .emplace(configuration,
                           client_config::GroupValues(client_config::LoadValues(tx_, configuration),
                                                      client_config::kAssetManagement))
                  .first;
    }
    return found->second;
  }
  bool Collects(const std::string& configuration, size_t flag) {
    const std::vector<std::string>& values = Of(configuration);
    return flag < values.size() && std::atol(values[flag].c_str()) != 0;
  }

 private:
  Transaction& tx_;
  std::map<std::string, std::vector<std::string>> values_;
};

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

std::string DosText(int64_t packed) {
  if (packed == 0) return "";
  // DOS fields: year - 1980 in bits 25-31, month 21-24, day 16-20, hour 11-15,
  // minute 5-10, seconds / 2 in 0-4.
  uint32_t v = static_cast<uint32_t>(packed);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (v >> 25),
                (v >> 21) & 15, (v >> 16) & 31, (v >> 11) & 31, (v >> 5) & 63, (v & 31) * 2);
  return text;
}

// The user's last client login as text; "" when it never logged on.
std::string LastLogin(Transaction& tx, const UserRecord& user) {
  Statement read = tx.Prepare("SELECT last_login FROM user_logins WHERE user_id = ?");
  read.Bind(user.user_id);
  return read.Step() ? DosText(read.Int(0)) : "";
}

// The applications the backup sets of each user's configuration protect, with
// whether that configuration collects software information. Detailed (the console's
// "show logins"): one row per user and application with the user's last client login;
// summary: one row per application with the number of users.
void ApplicationsReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  struct Application {
    std::string backup_set, name, setting;
  };
  Transaction tx(session.store(), ReadSnapshot{});
  AssetTracking assets(tx);
  std::map<std::string, std::vector<Application>> byConfiguration;
  auto applicationsOf = [&](const std::string& configuration) -> const std::vector<Application>& {
    auto found = byConfiguration.find(configuration);
    if (found != byConfiguration.end()) return found->second;
    std::vector<Application> list;
    for (const std::string& set : client_config::SaveSetNames(tx, configuration)) {
      std::optional<client_config::SaveSet> loaded =
          client_config::LoadSaveSet(tx, configuration, set);
      if (!loaded) continue;
      for (const client_config::Entry& app : loaded->apps) {
        if (app.fields.empty() || app.fields[0].empty()) continue;
        list.push_back({set, app.fields[0], app.fields.size() > 1 ? app.fields[1] : ""});
      }
    }
    return byConfiguration.emplace(configuration, std::move(list)).first->second;
  };
  if (r.detail == 1) {
    d.columns = {{"USER", "string"},         {"CONFIGURATION", "string"},
                 {"BACKUPSET", "string"},    {"APPLICATION", "string"},
                 {"SETTING", "string"},      {"SOFTWAREINFO", "string"},
                 {"LASTLOGIN", "date"}};
    for (const UserRecord& u : r.users) {
      bool software = assets.Collects(u.configuration, 2);
      const std::vector<Application>& apps = applicationsOf(u.configuration);
      std::string last = apps.empty() ? "" : LastLogin(tx, u);
      for (const Application& app : apps) {
        if (d.records.size() >= kMaxRecords) break;
        d.records.push_back({u.name, u.configuration, app.backup_set, app.name, app.setting,
                             YesNo(software), last});
      }
    }
  } else {
    d.columns = {{"APPLICATION", "string"}, {"USERS", "number"}, {"SOFTWAREINFO", "number"}};
    struct Count {
      int64_t users = 0, collecting = 0;
    };
    std::map<std::string, Count> counts;
    for (const UserRecord& u : r.users) {
      bool software = assets.Collects(u.configuration, 2);
      std::map<std::string, bool> seen;  // an application in two sets counts once
      for (const Application& app : applicationsOf(u.configuration)) {
        if (seen[app.name]) continue;
        seen[app.name] = true;
        Count& count = counts[app.name];
        ++count.users;
        if (software) ++count.collecting;
      }
    }
    for (const auto& [name, count] : counts) {
      d.records.push_back({name, std::to_string(count.users), std::to_string(count.collecting)});
    }
  }
  tx.Commit();
}

// What the server knows of each user's computer: the host it last backed up from,
// its client version, its last client login, and whether its configuration collects
// hardware information (and the file types it tracks).
void HardwareReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"},         {"HOST", "string"},
               {"CLIENTVERSION", "string"}, {"LASTLOGIN", "date"},
               {"CONFIGURATION", "string"}, {"HARDWAREINFO", "string"},
               {"TRACKEDTYPES", "string"}};
  Transaction tx(session.store(), ReadSnapshot{});
  AssetTracking assets(tx);
  for (const UserRecord& u : r.users) {
    std::string last = LastLogin(tx, u);
    const std::vector<std::string>& values = assets.Of(u.configuration);
    d.records.push_back({u.name, u.text4, u.text5, last, u.configuration,
                         YesNo(assets.Collects(u.configuration, 1)),
                         values.empty() ? "" : values[0]});
  }
  tx.Commit();
}

// Files the server moved off each user's folder into "Migrated\<user folder>", in the
// size and date ranges (the date: when they were moved). Detailed: one row per file;
// summary: one row per user that has any.
void MigratedFilesReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  if (r.detail == 1) {
    d.columns = {{"USER", "string"}, {"FILE", "string"}, {"SIZE", "number"}, {"MIGRATED", "date"}};
  } else {
    d.columns = {{"USER", "string"}, {"FILES", "number"}, {"SIZE", "number"}};
  }
  fs::path migrated = fs::path(session.server().data_dir()) / "Migrated";
  for (const UserRecord& u : r.users) {
    FileRows(r, d, u, migrated / UserFolderRelative(u), false, true);
  }
}

// The data growth job (the server's data growth schedule and filter: a period in
// days, a size limit in kilobytes, the day set, hour and minute) run for each user
// now: the files of the user's folder changed within the period, their size, and
// whether that growth passes the limit.
void DataGrowthJobsReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"},     {"DAYS", "string"},    {"TIME", "string"},
               {"PERIOD", "number"},   {"FILES", "number"},   {"GROWTH", "number"},
               {"LIMIT", "number"},    {"STATUS", "string"}};
  std::vector<std::string> growth;
  {
    Transaction tx(session.store(), ReadSnapshot{});
    growth = ReadSettingsGroup(tx, SettingsGroupId::kDataGrowth);
    tx.Commit();
  }
  growth.resize(5);
  long period = std::atol(growth[0].c_str());
  uint64_t limit = static_cast<uint64_t>(std::max(0L, std::atol(growth[1].c_str()))) * 1024;
  long daySet = std::atol(growth[2].c_str());
  std::string days;
  for (int i = 0; i < 7; ++i) days += (daySet >> i) & 1 ? static_cast<char>('1' + i) : '-';
  char time[8];
  std::snprintf(time, sizeof time, "%02ld:%02ld", std::atol(growth[3].c_str()) % 100,
                std::atol(growth[4].c_str()) % 100);
  std::time_t since = std::time(nullptr) - static_cast<std::time_t>(period) * 24 * 3600;
  for (const UserRecord& u : r.users) {
    uint64_t files = 0, bytes = 0;
    ForEachFile(session.server(), u, [&](const std::string&, const fs::path& path) {
      std::error_code ec;
      uint64_t size = fs::file_size(path, ec);
      if (ec || FileTime(path) < since) return;
      ++files;
      bytes += size;
    });
    if (!InSizeRange(r, bytes)) continue;
    d.records.push_back({u.name, days, time, std::to_string(period), std::to_string(files),
                         std::to_string(bytes), std::to_string(limit),
                         bytes > limit ? "Over the limit" : "Within the limit"});
  }
}

// The stored data by file type ("(none)" for names without an extension), in the
// size and date ranges. Detailed: one row per user and type; summary: one row per
// type with the number of users that hold it. Largest first.
void AnalyzerReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  struct Totals {
    uint64_t files = 0, bytes = 0, largest = 0;
    std::map<std::string, bool> users;
  };
  auto typeOf = [](const fs::path& path) {
    std::string ext = path.extension().string();
    if (ext.size() <= 1) return std::string("(none)");
    std::string type;
    for (char c : ext.substr(1)) type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
  };
  auto bySize = [](std::vector<std::pair<std::string, Totals>>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second.bytes > b.second.bytes;
    });
  };
  if (r.detail == 1) {
    d.columns = {{"USER", "string"}, {"TYPE", "string"},    {"FILES", "number"},
                 {"SIZE", "number"}, {"LARGEST", "number"}};
  } else {
    d.columns = {{"TYPE", "string"}, {"FILES", "number"}, {"SIZE", "number"},
                 {"LARGEST", "number"}, {"USERS", "number"}};
  }
  std::map<std::string, Totals> all;
  for (const UserRecord& u : r.users) {
    std::map<std::string, Totals> mine;
    ForEachFile(session.server(), u, [&](const std::string&, const fs::path& path) {
      std::error_code ec;
      uint64_t size = fs::file_size(path, ec);
      if (ec || !InSizeRange(r, size) || !InDateRange(r, FileTime(path))) return;
      for (Totals* t : {&mine[typeOf(path)], &all[typeOf(path)]}) {
        ++t->files;
        t->bytes += size;
        t->largest = std::max(t->largest, size);
        t->users[u.name] = true;
      }
    });
    if (r.detail != 1) continue;
    std::vector<std::pair<std::string, Totals>> rows(mine.begin(), mine.end());
    bySize(rows);
    for (const auto& [type, t] : rows) {
      if (d.records.size() >= kMaxRecords) break;
      d.records.push_back({u.name, type, std::to_string(t.files), std::to_string(t.bytes),
                           std::to_string(t.largest)});
    }
  }
  if (r.detail == 1) return;
  std::vector<std::pair<std::string, Totals>> rows(all.begin(), all.end());
  bySize(rows);
  for (const auto& [type, t] : rows) {
    d.records.push_back({type, std::to_string(t.files), std::to_string(t.bytes),
                         std::to_string(t.largest), std::to_string(t.users.size())});
  }
}

// Report types by name, compared without regard to case, blanks and underscores.
const std::map<std::string, Builder>& Builders() {
  static const std::map<std::string, Builder> builders = {
      {"organization", OrganizationReport}, {"configuration", ConfigurationReport},
      {"changedfiles", ChangedFilesReport}, {"storage", StorageReport},
      {"serverstorage", StorageReport},     {"backuplog", BackupLogReport},
      {"activity", ActivityReport},         {"messagelog", MessageLogReport},
      {"applications", ApplicationsReport}, {"hardware", HardwareReport},
      {"migratedfiles", MigratedFilesReport}, {"datagrowthjobs", DataGrowthJobsReport},
      {"analyzer", AnalyzerReport},
  };
  return builders;
}

std::string TypeKey(const std::string& type) {
  std::string key;
  for (char c : type) {
    if (c != ' ' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

std::time_t DayTime(int day, int month, int year, bool endOfDay) {
  if (year < 100) year += year < 70 ? 2000 : 1900;
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = endOfDay ? 23 : 0;
  t.tm_min = endOfDay ? 59 : 0;
  t.tm_sec = endOfDay ? 59 : 0;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void RemoveOldReports(const std::string& folder) {
  std::error_code ec;
  auto limit = fs::file_time_type::clock::now() - kReportLifetime;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code timeError;
    if (name.starts_with("Report_") && name.ends_with(".xml") &&
        it->last_write_time(timeError) < limit && !timeError) {
      fs::remove(it->path(), timeError);
    }
  }
}

QORV_SERVER_FUNCTION("nqsReport", kLoggedIn) {
  if (args.size() < kFixedFields) return Fail(args.CountError(kFixedFields + 1));
  int count = args.Int(14);
  if (count < 0 || static_cast<size_t>(count) > args.size()) {
    return Fail("The number of node names is not valid");
  }
  // No report lists more rows than kMaxRecords, so more names than that are no use.
  if (static_cast<size_t>(count) > kMaxRecords) {
    return Fail("Too many node names: at most " + std::to_string(kMaxRecords));
  }
  // The names are followed by one empty field; a request without it is taken too.
  size_t expected = kFixedFields + static_cast<size_t>(count);
  bool trailing = args.size() == expected + 1 && args.Text(expected).empty();
  if (args.size() != expected && !trailing) return Fail(args.CountError(expected + 1));

  auto builder = Builders().find(TypeKey(args.Text(0)));
  if (builder == Builders().end()) {
    std::string known;
    for (const auto& [name, unused] : Builders()) known += (known.empty() ? "" : ", ") + name;
    return Fail("Unknown report type " + args.Text(0) + " (known types: " + known + ")");
  }
  ReportRequest request;
  request.detail = args.Int(2);
  request.size_range = args.Int(3);
  request.size_min_mb = args.Int(4);
  request.size_max_mb = args.Int(5);
  request.date_range = args.Int(6);
  if (request.size_range < 0 || request.size_range > 3) return Fail("Unknown size range");
  if (request.date_range < 0 || request.date_range > 3) return Fail("Unknown date range");
  if (request.date_range == 3) {
    request.from = DayTime(args.Int(7), args.Int(8), args.Int(9), false);
    request.to = DayTime(args.Int(10), args.Int(11), args.Int(12), true);
    if (request.from == -1 || request.to == -1 || request.to < request.from) {
      return Fail("The date range is not valid");
    }
  }
  std::vector<std::string> nodes;
  for (int i = 0; i < count; ++i) nodes.push_back(args.Text(kFixedFields + i));
  {
    // A long list is read from a snapshot of its own: other clients go on meanwhile.
    Transaction tx(session.store(), ReadSnapshot{});
    std::vector<std::string> unknown;
    request.users = UsersOfNodes(tx, nodes, unknown);
    tx.Commit();
    if (!unknown.empty()) return Fail("Unknown user or organization: " + unknown.front());
  }

  ActivityScope activity(session, "Report " + args.Text(0), args.Text(1));
  ReportDocument document;
  document.title = args.Text(1);
  document.type = args.Text(0);
  document.server = platform::ComputerName();
  document.created = TimeText(std::time(nullptr));
  builder->second(session, request, document);

  std::string folder = session.server().data_dir() + "/tmp";
  std::error_code ec;
  fs::create_directories(folder, ec);
  RemoveOldReports(folder);
  std::string path = folder + "/Report_XXXXXX.xml";
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    activity.Finish("Failed: cannot create the report file");
    return Fail("Cannot create the report file in " + folder);
  }
  std::string text = RenderReport(document);
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = (::fsync(fd) == 0) && written;
  ::close(fd);
  if (!written) {
    fs::remove(path, ec);
    activity.Finish("Failed: cannot write the report file");
    return Fail("Cannot write the report file");
  }
  activity.Finish("Completed (" + std::to_string(document.records.size()) + " rows)");
  return Ok(fs::path(path).filename().string());
}

}  // namespace
}  // namespace qorv::server
