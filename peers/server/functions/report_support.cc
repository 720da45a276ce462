/*
 * Decides whether a file falls in a report request's size and date ranges, formats times, and
 * visits regular files under a folder in sorted order. ForEachFileUnder first collects every file
 * with a backslash-separated relative name, sorts the list, then calls the visitor, so callers see
 * a stable order. ForEachFile applies it to a user's folder with the top-level Logs folder
 * skipped. FileRows runs each file through both range filters and writes either one row per file,
 * up to kMaxRecords, or one total row per user.
 */
#include "peers/server/functions/report_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace qorv::server::reports {

namespace fs = std::filesystem;

bool InSizeRange(const ReportRequest& r, uint64_t bytes) {
  // Truncates to whole megabytes: a 1.9 MB file counts as 1 and passes a maximum of 1; negative
  // bounds are clamped to 0.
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
      // Ranges 1 and 2 are rolling windows of 92 and 365 days back from now; range 3 is inclusive
      // at both ends.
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
  // A failed stat gives 0, which falls outside the rolling windows of ranges 1 and 2.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

void ForEachFileUnder(const fs::path& root, bool skipLogs, const FileVisitor& visit) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  std::vector<std::pair<std::string, fs::path>> found;
  // An iteration error ends the walk, and the files found up to then are still visited.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // Only a Logs entry directly under root is pruned; deeper folders named Logs are walked.
    if (skipLogs && it.depth() == 0 && it->path().filename() == "Logs") {
      it.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, so the extra symlink test is what keeps links to files out.
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::string relative = it->path().lexically_relative(root).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    found.emplace_back(std::move(relative), it->path());
  }
  std::sort(found.begin(), found.end());
  for (const auto& [name, path] : found) visit(name, path);
}

void ForEachFile(Server& server, const UserRecord& user, const FileVisitor& visit) {
  ForEachFileUnder(UserFolder(server, user), true, visit);
}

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
  // Summary mode writes one total row per user, omitted when nothing matched and skipEmpty is set.
  if (r.detail != 1 && (files > 0 || !skipEmpty)) {
    d.records.push_back({u.name, std::to_string(files), std::to_string(bytes)});
  }
}

}  // namespace qorv::server::reports
