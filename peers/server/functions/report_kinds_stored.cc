// The report kinds built from what the server already holds beside its users: the
// configurations' backup sets and asset tracking (applications, hardware), the files
// moved off to "Migrated" (migrated files), the data growth settings (data growth jobs)
// and the stored files by type (analyzer).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "peers/server/functions/client_config_state.h"
#include "peers/server/functions/report_support.h"
#include "peers/server/functions/settings_groups.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server::reports {
namespace {

namespace fs = std::filesystem;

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

}  // namespace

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

}  // namespace qorv::server::reports
