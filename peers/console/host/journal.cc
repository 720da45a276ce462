/*
 * Keeps two journals for the console. One is an in-process, size-capped history of server events
 * behind one mutex. The other is an audit trail appended as CSV rows to a file beside the user's
 * hive, behind a second mutex. Each writer copies its registered listener while holding the lock
 * and calls it after releasing the lock. The CSV writer and the tolerant parser below serve both
 * the audit file and the exported trail.
 */
#include "peers/console/host/journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/file_util.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace {

struct Journal {
  std::mutex lock;
  std::deque<OstrelEventRecord> events;  // guarded by lock
  std::mutex fileLock;                   // one appender of the audit file at a time
  std::function<void(const OstrelEventRecord&)> onEvent;
  std::function<void(const OstrelAuditRecord&)> onChange;
};

Journal& TheJournal() {
  // Never destroyed, so a thread recording during process exit does not find it torn down.
  static Journal* journal = new Journal;  // lives for the process
  return *journal;
}

// "+hh:mm" of the local zone now.
std::string ZoneOffset() {
  std::string z = platform::FormatLocalNow("%z");  // "+0100"
  // "+0100" becomes "+01:00"; any result not five characters long falls back to "+00:00".
  return z.size() == 5 ? z.substr(0, 3) + ":" + z.substr(3) : "+00:00";
}

std::string SystemUser() {
  // The USER variable wins; the password entry of the real user id is the fallback, and "" when
  // neither gives a name.
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (passwd* entry = getpwuid(getuid())) return entry->pw_name;
  return "";
}

const std::vector<std::string> kAuditHeader = {"Time", "Console user", "Login", "Server", "Action",
                                               "Object", "Old value", "New value"};

std::vector<std::string> Fields(const OstrelAuditRecord& r) {
  return {r.time, r.user, r.login, r.server, r.action, r.object, r.oldValue, r.newValue};
}

}  // namespace

void OstrelRecordServerEvent(const std::string& server, int code, const std::string& event,
                             const std::string& text) {
  Journal& journal = TheJournal();
  OstrelEventRecord record{platform::FormatLocalNow("%Y-%m-%d %H:%M:%S"), server, code, event, text};
  std::function<void(const OstrelEventRecord&)> listener;
  {
    std::lock_guard guard(journal.lock);
    journal.events.push_back(record);
    while (journal.events.size() > kOstrelEventHistoryExtent) journal.events.pop_front();
    listener = journal.onEvent;
  }
  // Called outside the lock, so a listener may read the history again without deadlocking on the
  // non-recursive mutex.
  if (listener) listener(record);
}

std::vector<OstrelEventRecord> OstrelEventHistory() {
  Journal& journal = TheJournal();
  std::lock_guard guard(journal.lock);
  return {journal.events.begin(), journal.events.end()};
}

void OstrelClearEventHistory() {
  Journal& journal = TheJournal();
  std::lock_guard guard(journal.lock);
  journal.events.clear();
}

std::string OstrelAuditFile() {
  return platform::JoinPath(platform::DirName(platform::HivePath(platform::RegRoot::kCurrentUser)),
                            "Ostrel21.audit.csv");
}

bool OstrelAppendAudit(OstrelAuditRecord record) {
  Journal& journal = TheJournal();
  if (record.time.empty()) record.time = platform::FormatLocalNow("%Y-%m-%dT%H:%M:%S") + ZoneOffset();
  if (record.user.empty()) record.user = SystemUser();
  std::function<void(const OstrelAuditRecord&)> listener;
  bool written = false;
  {
    std::lock_guard guard(journal.fileLock);
    std::string file = OstrelAuditFile();
    platform::CreateFolders(platform::DirName(file));
    // O_APPEND puts each row at the end of the file; mode 0600 applies only when the file is
    // created here.
    int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      struct stat info {};
      std::string text;
      // The header goes in only when the file is empty, tested under fileLock, so two threads
      // cannot both write it.
      if (fstat(fd, &info) == 0 && info.st_size == 0) text = OstrelCsvRecord(kAuditHeader);
      text += OstrelCsvRecord(Fields(record));
      // A short write counts as failure, and the listener is then not told.
      written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      close(fd);
    }
    listener = journal.onChange;
  }
  if (written && listener) listener(record);
  return written;
}

std::vector<OstrelAuditRecord> OstrelReadAudit() {
  std::string text;
  std::vector<OstrelAuditRecord> records;
  {
    std::lock_guard guard(TheJournal().fileLock);
    // Read under fileLock so no half-written append is seen; parsing happens after the lock is
    // released.
    if (!platform::ReadWholeFile(OstrelAuditFile(), text)) return records;
  }
  std::vector<std::vector<std::string>> rows = OstrelParseCsv(text);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string>& f = rows[i];
    // A first row equal to the header is skipped; every other row is padded with empty fields or
    // cut to eight columns.
    if (i == 0 && f == kAuditHeader) continue;
    f.resize(kAuditHeader.size());
    records.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  }
  return records;
}

void OstrelSetJournalListeners(std::function<void(const OstrelEventRecord&)> onEvent,
                               std::function<void(const OstrelAuditRecord&)> onChange) {
  Journal& journal = TheJournal();
  // Both locks are held while the listeners are replaced, so no writer copies a half-assigned
  // function; the other functions here take only one of them, so this fixed order cannot deadlock.
  std::lock_guard events(journal.lock);
  std::lock_guard file(journal.fileLock);
  journal.onEvent = std::move(onEvent);
  journal.onChange = std::move(onChange);
}

std::string OstrelCsvField(const std::string& field) {
  // Quoting only when needed: `a"b` becomes `"a""b"`, while `abc` stays as it is.
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string OstrelCsvRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += OstrelCsvField(fields[i]);
  }
  return line + "\r\n";
}

std::vector<std::vector<std::string>> OstrelParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // `any` records that the current record has seen a character outside quotes, so a final line
  // without its line end is still kept.
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and commas and line ends belong to the
      // field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    any = true;
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' || c == '\n') {
      // CRLF is taken as one line end. Example: `x,"a""b"\r\ny` gives the records ["x", `a"b`] and
      // ["y"].
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      any = false;
    } else {
      field += c;
    }
  }
  // Empty text gives no records; text that ends inside an open quote still yields its last record.
  if (any || quoted || !field.empty() || !record.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

std::string OstrelAuditCsv(const std::vector<OstrelAuditRecord>& records) {
  // The header is written even for an empty list.
  std::string csv = OstrelCsvRecord(kAuditHeader);
  for (const OstrelAuditRecord& record : records) csv += OstrelCsvRecord(Fields(record));
  return csv;
}
