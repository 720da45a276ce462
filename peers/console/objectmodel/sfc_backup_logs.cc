/*
 * Lists a user's backup logs on the server, fetches the lines of one log and deletes a log file.
 * Refresh pages through the log names and keeps them in names_. The index-taking methods read
 * names_, so until a Refresh succeeds no index is accepted. Every exchange goes through
 * harrow::RemoteCall on the server stub, and a page count of zero or less ends a walk.
 */
#include "peers/console/objectmodel/sfc_collection.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// The server hands out names ("|"-joined) and lines (joined by line feeds) a page at
// a time; a page of 0 ends the walk. The bounds keep a misbehaving server finite.
constexpr int kMaxPages = 100000;

// Appends every piece between separators, empty ones included, plus the piece after the last
// separator. For example, "a|b|" yields "a", "b" and "", and an empty text yields a single empty
// string.
void SplitInto(const std::string& text, char separator, std::vector<std::string>& out) {
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));
}

}  // namespace

SFCBackupLogs::SFCBackupLogs(int conid, const std::string& user, const std::string& dataPath)
    : conid_(conid), user_(user), dataPath_(dataPath) {}

int SFCBackupLogs::Refresh() {
  std::vector<std::string> names;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    for (int page = 0; page < kMaxPages; ++page) {
      char out[1024] = {};
      int count = 0;
      // Each request passes how many names are already collected, so the server can hand out the
      // page that follows them.
      if (!nqsGetLogFileNames(cd, user_.c_str(), out, static_cast<int>(names.size()), &count)) {
        return 0;
      }
      if (count <= 0) break;
      SplitInto(out, '|', names);
    }
    return 1;
  });
  // names_ is replaced only when the whole walk succeeded; a failed refresh keeps the previous
  // list and its indices.
  if (ok) names_ = std::move(names);
  return ok;
}

int SFCBackupLogs::GetListOfBackups(std::vector<std::string>& names) const {
  names = names_;
  return static_cast<int>(names.size());
}

// An index outside names_ is refused with IDS_BADINDEX, credited to `source`.
bool SFCBackupLogs::CheckIndex(int index, const char* source) {
  if (index >= 0 && static_cast<size_t>(index) < names_.size()) return true;
  SetLastError(kIdsBadIndex, source);
  return false;
}

int SFCBackupLogs::GetBackupLog(int index, std::vector<std::string>& lines) {
  // Emptied first, so a bad index returns no stale lines; if a later page fails, the lines read
  // before it stay in `lines`.
  lines.clear();
  if (!CheckIndex(index, "SFCBackupLogs::GetBackupLog")) return 0;
  const std::string& name = names_[static_cast<size_t>(index)];
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    for (int page = 0; page < kMaxPages; ++page) {
      char out[1024] = {};
      int count = 0;
      if (!nqsGetBackupLog(cd, user_.c_str(), name.c_str(), out, static_cast<int>(lines.size()),
                           &count)) {
        return 0;
      }
      if (count <= 0) break;
      SplitInto(out, '\n', lines);
    }
    return 1;
  });
}

int SFCBackupLogs::DeleteLog(int index) {
  if (!CheckIndex(index, "SFCBackupLogs::DeleteLog")) return 0;
  // The logs lie in "Logs" of the user's data folder, "Users\<name>" unless the
  // server gave the user another one.
  std::string folder = dataPath_.empty() ? "Users\\" + user_ : dataPath_;
  // For user "ann" with no data path, this gives "Users\ann\Logs\" followed by the log's name.
  std::string path = folder + "\\Logs\\" + names_[static_cast<size_t>(index)];
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer,
                              [&](ConnectDescr* cd) { return nqsDeleteFile(cd, path.c_str()); });
  if (ok) {
    // The change is recorded and the name dropped only after the server deleted the file; later
    // indices then move down by one.
    harrow::RecordChange(conid_, "Delete backup log", user_, names_[static_cast<size_t>(index)]);
    names_.erase(names_.begin() + index);
  }
  return ok;
}
