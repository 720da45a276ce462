// What every report builder of "nqsReport" shares: the request as read, the row limit,
// the size and date filters, and the walks over a user's files.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "peers/server/functions/reports_xml.h"
#include "peers/server/users_table.h"

namespace qorv::server {

class Server;
class Session;

namespace reports {

// No report lists more rows than this.
inline constexpr size_t kMaxRecords = 100000;

struct ReportRequest {
  int detail = 0;
  int size_range = 0;
  int64_t size_min_mb = 0, size_max_mb = 0;
  int date_range = 0;
  std::time_t from = 0, to = 0;  // the date range as times (to: end of that day)
  std::vector<UserRecord> users;
};

// Fills the document's columns and rows for the request's users.
using Builder = std::function<void(Session&, const ReportRequest&, ReportDocument&)>;

// True when `bytes` lies in the request's size range (in megabytes).
bool InSizeRange(const ReportRequest& r, uint64_t bytes);
// True when `when` lies in the request's date range.
bool InDateRange(const ReportRequest& r, std::time_t when);
// `when` as local "YYYY-MM-DD hh:mm:ss".
std::string TimeText(std::time_t when);
// The file's modification time; 0 when it cannot be read.
std::time_t FileTime(const std::filesystem::path& path);

using FileVisitor = std::function<void(const std::string&, const std::filesystem::path&)>;
// Calls `visit` for every file below `root`, in name order, with its name relative to
// `root` (backslashes between folders); a "Logs" folder right below `root` is passed
// over when `skipLogs` (it holds the server's logs of a user, not the user's data).
void ForEachFileUnder(const std::filesystem::path& root, bool skipLogs, const FileVisitor& visit);
// Calls `visit` for every backed-up file of the user (the "Logs" folder apart).
void ForEachFile(Server& server, const UserRecord& user, const FileVisitor& visit);
// The files below `root` in the size and date ranges: with detail one row per file
// (user, name, size, time) while rows are allowed, else one row per user (user, count,
// size), none for a user without such files when `skipEmpty`.
void FileRows(const ReportRequest& r, ReportDocument& d, const UserRecord& u,
              const std::filesystem::path& root, bool skipLogs, bool skipEmpty);

// The kinds built from the configurations, asset tracking, migrated files, the data
// growth settings and the stored files (report_kinds_stored.cc).
void ApplicationsReport(Session& session, const ReportRequest& r, ReportDocument& d);
void HardwareReport(Session& session, const ReportRequest& r, ReportDocument& d);
void MigratedFilesReport(Session& session, const ReportRequest& r, ReportDocument& d);
void DataGrowthJobsReport(Session& session, const ReportRequest& r, ReportDocument& d);
void AnalyzerReport(Session& session, const ReportRequest& r, ReportDocument& d);

}  // namespace reports
}  // namespace qorv::server
