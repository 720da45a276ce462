// The console's own journals: the history of server events
// received in this session (kept in the process, so a reload of the page finds it) and
// the audit trail of changes made through the console (a CSV file of the console user,
// beside the user's registry hive). The plug-in feeds both; the front end shows them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "peers/console/host/ostrel_api.h"

// One server event as the console received it.
struct OstrelEventRecord {
  std::string time;    // local time, "YYYY-MM-DD HH:MM:SS"
  std::string server;  // the host name of the connection
  int code = 20;       // the transport's event number
  std::string event;   // its name ("user_created")
  std::string text;    // the event's text, "" when it had none
};

// One change made through the console.
struct OstrelAuditRecord {
  std::string time;  // local time with its offset, "YYYY-MM-DDTHH:MM:SS+hh:mm"
  std::string user;  // the operating-system user running the console
  std::string login; // the administrator logged on to the server
  std::string server;
  std::string action;
  std::string object;
  std::string oldValue;
  std::string newValue;
};

// Adds an event to the session's history (the newest kExtent are kept) and tells the
// listener. Safe from any thread; the listener runs on the caller's thread.
OSTREL_API void OstrelRecordServerEvent(const std::string& server, int code,
                                        const std::string& event, const std::string& text);
// The history, oldest first.
OSTREL_API std::vector<OstrelEventRecord> OstrelEventHistory();
// Empties the history (tests).
OSTREL_API void OstrelClearEventHistory();
inline constexpr size_t kOstrelEventHistoryExtent = 5000;

// Appends a change to the audit file (time and user filled in when empty) and tells
// the listener. False when the file cannot be written. Safe from any thread.
OSTREL_API bool OstrelAppendAudit(OstrelAuditRecord record);
// The audit file's records, oldest first; an unreadable or missing file gives none.
OSTREL_API std::vector<OstrelAuditRecord> OstrelReadAudit();
// The file: "Ostrel21.audit.csv" in the folder of the user's hive (owner-only, as the
// hive).
OSTREL_API std::string OstrelAuditFile();

// Called after each recorded event / appended change (one listener each; empty to
// stop). The web front end pushes them to its pages.
OSTREL_API void OstrelSetJournalListeners(std::function<void(const OstrelEventRecord&)> onEvent,
                                          std::function<void(const OstrelAuditRecord&)> onChange);

// CSV of RFC 4180: fields separated by commas, records by CRLF; a field holding a
// comma, a quote, CR or LF is quoted, its quotes doubled.
OSTREL_API std::string OstrelCsvField(const std::string& field);
OSTREL_API std::string OstrelCsvRecord(const std::vector<std::string>& fields);
// Splits CSV text into records of fields (quoted fields may span lines; CRLF or LF
// end a record). A last record without its line end is kept.
OSTREL_API std::vector<std::vector<std::string>> OstrelParseCsv(const std::string& text);
// The audit trail as CSV, with its header line.
OSTREL_API std::string OstrelAuditCsv(const std::vector<OstrelAuditRecord>& records);
