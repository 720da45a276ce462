// "nqsReport": builds an XML report into the data folder's "tmp" folder and answers
// its file name, which the client then fetches from that folder. The request carries
// the report type and title, the detail level, a size range in megabytes, a date
// range, a reserved 0, the number of node names and the names (users or
// organizations; "__$&$§!__" is the whole server), and a trailing empty field.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "peers/server/activities.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/report_support.h"
#include "peers/server/functions/reports_xml.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/users_table.h"
#include "platform/paths.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;
using namespace reports;

// Fields before the node names.
constexpr size_t kFixedFields = 15;
// Report files older than this are removed when a new report is made.
constexpr auto kReportLifetime = std::chrono::hours(24);

// One row per user in the order the names resolved to, with no size or date filtering; both flags
// are shown as "Yes" or "No".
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
  // The request is const, so the users are copied before sorting. The stable sort keeps the
  // request order within one configuration: A(cfg2), B(cfg1), C(cfg2) comes out as B, A, C.
  std::vector<UserRecord> users = r.users;
  std::stable_sort(users.begin(), users.end(), [](const UserRecord& a, const UserRecord& b) {
    return a.configuration < b.configuration;
  });
  for (const UserRecord& u : users) d.records.push_back({u.configuration, u.name, u.organization});
}

// Detailed: one row per file in the size and date ranges; summary: one row per user.
void ChangedFilesReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  // Only detail 1 gives per-file columns; 0, 2 or any other value gives the summary. These columns
  // must match the row shapes FileRows pushes for the same detail value.
  if (r.detail == 1) {
    d.columns = {{"USER", "string"}, {"FILE", "string"}, {"SIZE", "number"}, {"MODIFIED", "date"}};
  } else {
    d.columns = {{"USER", "string"}, {"FILES", "number"}, {"SIZE", "number"}};
  }
  for (const UserRecord& u : r.users) {
    // True passes over the user's "Logs" folder. False means a user with no matching files is not
    // dropped.
    FileRows(r, d, u, UserFolder(session.server(), u), true, false);
  }
}

// One row per user whose stored data lies in the size range.
void StorageReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"}, {"FOLDER", "string"}, {"FILES", "number"}, {"SIZE", "number"}};
  for (const UserRecord& u : r.users) {
    uint64_t files = 0, bytes = 0;
    // ForEachFile already leaves out "Logs". A file whose size cannot be read counts toward
    // neither the file count nor the byte total.
    ForEachFile(session.server(), u, [&](const std::string&, const fs::path& path) {
      std::error_code ec;
      uint64_t size = fs::file_size(path, ec);
      if (ec) return;
      ++files;
      bytes += size;
    });
    // The size range is tested against the user's total, not against each file, so one user yields
    // at most one row.
    if (!InSizeRange(r, bytes)) continue;
    std::string folder = UserFolderRelative(u);
    // Folder separators are shown as backslashes, as in the other paths of the reports.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    d.records.push_back({u.name, folder, std::to_string(files), std::to_string(bytes)});
  }
}

void BackupLogReport(Session& session, const ReportRequest& r, ReportDocument& d) {
  d.columns = {{"USER", "string"}, {"LOG", "string"}, {"SIZE", "number"}, {"MODIFIED", "date"}};
  for (const UserRecord& u : r.users) {
    // Only the top level of "Logs" is read. A missing folder sets `ec` before the first step, so
    // that user adds no rows.
    fs::path logs = UserFolder(session.server(), u) + "/Logs";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(logs, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    // Directory order is unspecified, so the paths are sorted to list the logs by name.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // FileTime gives 0 for an unreadable time, and InDateRange decides whether such a log is
      // listed.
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
  // Subjects are matched to user names exactly, including case, because the lookup is a plain
  // string map.
  std::map<std::string, bool> covered;
  for (const UserRecord& u : r.users) covered[u.name] = true;
  // A read snapshot gives one consistent view of the table while rows are appended.
  Transaction tx(session.store(), ReadSnapshot{});
  Statement read =
      tx.Prepare("SELECT started, operation, subject, admin, status FROM activities ORDER BY id");
  // The row cap ends the loop, so rows past kMaxRecords are never read from the statement.
  while (read.Step() && d.records.size() < kMaxRecords) {
    if (!covered.count(read.Text(2))) continue;
    d.records.push_back({read.Text(0), read.Text(1), read.Text(2), read.Text(3), read.Text(4)});
  }
  tx.Commit();
}

// The request is ignored: the whole message log is listed in id order, up to kMaxRecords rows.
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


// Report types by name, compared without regard to case, blanks and underscores.
const std::map<std::string, Builder>& Builders() {
  // The map is built once, on the first call. Its keys must already be in TypeKey form, and
  // "storage" and "serverstorage" share one builder.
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

// "Changed Files" and "changed_files" both become "changedfiles". Only spaces and underscores are
// dropped, so a tab or a hyphen still breaks the match.
std::string TypeKey(const std::string& type) {
  std::string key;
  for (char c : type) {
    if (c != ' ' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

std::time_t DayTime(int day, int month, int year, bool endOfDay) {
  // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970.
  if (year < 100) year += year < 70 ? 2000 : 1900;
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = endOfDay ? 23 : 0;
  t.tm_min = endOfDay ? 59 : 0;
  t.tm_sec = endOfDay ? 59 : 0;
  // With -1, mktime decides whether daylight saving applies. Out-of-range fields are normalised,
  // so day 32 of month 1 becomes 1 February. mktime returns -1 when it cannot represent the time.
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
  // Field 14 holds the name count, so at least 15 fields are needed to read it.
  if (args.size() < kFixedFields) return Fail(args.CountError(kFixedFields + 1));
  int count = args.Int(14);
  // A rough bound before the exact field count is checked below.
  if (count < 0 || static_cast<size_t>(count) > args.size()) {
    return Fail("The number of node names is not valid");
  }
  // No report lists more rows than kMaxRecords, so more names than that are no use.
  if (static_cast<size_t>(count) > kMaxRecords) {
    return Fail("Too many node names: at most " + std::to_string(kMaxRecords));
  }
  // The names are followed by one empty field; a request without it is taken too.
  size_t expected = kFixedFields + static_cast<size_t>(count);
  // With 2 names, `expected` is 17. Exactly 17 fields are accepted, or 18 when field 17 is empty.
  bool trailing = args.size() == expected + 1 && args.Text(expected).empty();
  if (args.size() != expected && !trailing) return Fail(args.CountError(expected + 1));

  auto builder = Builders().find(TypeKey(args.Text(0)));
  if (builder == Builders().end()) {
    std::string known;
    // The known types are listed in the map's sorted key order.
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
  // Only date range 3 reads fields 7 to 12, as day, month and year of each end. For every other
  // range those fields are ignored.
  if (request.date_range == 3) {
    request.from = DayTime(args.Int(7), args.Int(8), args.Int(9), false);
    request.to = DayTime(args.Int(10), args.Int(11), args.Int(12), true);
    // A single day gives `from` at 00:00:00 and `to` at 23:59:59, which passes; a reversed range
    // fails.
    if (request.from == -1 || request.to == -1 || request.to < request.from) {
      return Fail("The date range is not valid");
    }
  }
  std::vector<std::string> nodes;
  // The node names start right after the 15 fixed fields.
  for (int i = 0; i < count; ++i) nodes.push_back(args.Text(kFixedFields + i));
  {
    // A long list is read from a snapshot of its own: other clients go on meanwhile.
    Transaction tx(session.store(), ReadSnapshot{});
    std::vector<std::string> unknown;
    // UsersOfNodes collects every unresolved name in `unknown`, but only the first is reported.
    // The snapshot is committed before failing.
    request.users = UsersOfNodes(tx, nodes, unknown);
    tx.Commit();
    if (!unknown.empty()) return Fail("Unknown user or organization: " + unknown.front());
  }

  // Every later return first calls Finish with the outcome, so the activity record shows how the
  // report ended.
  ActivityScope activity(session, "Report " + args.Text(0), args.Text(1));
  ReportDocument document;
  document.title = args.Text(1);
  document.type = args.Text(0);
  document.server = platform::ComputerName();
  document.created = TimeText(std::time(nullptr));
  builder->second(session, request, document);

  std::string folder = session.server().data_dir() + "/tmp";
  std::error_code ec;
  // An error here is not checked. If the folder is missing, mkstemps fails below and reports it.
  fs::create_directories(folder, ec);
  // Only "Report_*.xml" files older than kReportLifetime are removed; the new file is created
  // after this cleanup.
  RemoveOldReports(folder);
  std::string path = folder + "/Report_XXXXXX.xml";
  // mkstemps replaces the six X's and creates the file exclusively, so concurrent reports never
  // share a name. The suffix length 4 keeps ".xml" after them.
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    activity.Finish("Failed: cannot create the report file");
    return Fail("Cannot create the report file in " + folder);
  }
  std::string text = RenderReport(document);
  // A short write counts as a failure; the rest is not retried.
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // fsync runs even after a failed write, and the file counts as written only when both succeed.
  written = (::fsync(fd) == 0) && written;
  ::close(fd);
  if (!written) {
    // The incomplete file is removed so the client cannot fetch a truncated report.
    fs::remove(path, ec);
    activity.Finish("Failed: cannot write the report file");
    return Fail("Cannot write the report file");
  }
  activity.Finish("Completed (" + std::to_string(document.records.size()) + " rows)");
  // Only the file name is answered; the client fetches it from the "tmp" folder.
  return Ok(fs::path(path).filename().string());
}

}  // namespace
}  // namespace qorv::server
