/*
 * Reads and changes the server's message log over connection conid_, each step a
 * harrow::RemoteCall around a stub function. Refresh caches the entry count. SetStartPosition and
 * GetNextMessage walk the log through a reading position that the connection holds. ReadAll does
 * that whole walk while holding harrow::LockStubs. A failure leaves the server's text for
 * GetLastError, and a clean end of the walk clears it, which is how ReadAll tells the two apart.
 * Settings are read into a local copy, and successful changes go to the audit trail.
 */
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/connection_table.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

int SFCMessageLog::Refresh() {
  int count = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // nqsGetMessageLogCount returns only a count, so the text is cleared first and a non-empty
    // text afterwards is the only sign of failure.
    nqsSetLastError("", nullptr);
    count = nqsGetMessageLogCount(cd);
    return nqsGetLastError()[0] == '\0' ? 1 : 0;
  });
  // On failure count_ keeps the number from the last successful read.
  if (ok) count_ = count;
  return ok;
}

void SFCMessageLog::SetStartPosition() {
  harrow::RemoteCall(conid_, harrow::Stub::kServer, [](ConnectDescr* cd) {
    nqsSetStartPositionInMessageLog(cd);
    return 1;
  });
}

int SFCMessageLog::ReadAll(std::vector<SFCMessageLogEntry>& entries) {
  entries.clear();
  // The lock spans Refresh, SetStartPosition and every GetNextMessage, because the reading
  // position belongs to the connection and another caller could move it.
  auto lock = harrow::LockStubs();
  if (!Refresh()) return 0;
  SetStartPosition();
  SFCMessageLogEntry entry;
  while (GetNextMessage(entry.type, entry.dateTime, entry.source, entry.description, entry.extended)) {
    entries.push_back(entry);
  }
  // GetNextMessage returns 0 both at the end and on failure; only at the end is the text cleared,
  // so an empty text means the walk finished. On failure `entries` keeps what was read before it.
  return GetLastError().empty() ? 1 : 0;
}

int SFCMessageLog::GetNextMessage(int& type, std::string& dateTime, std::string& source,
                                  std::string& description, std::string& extended) {
  bool atEnd = false;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    char t1[1024] = {}, t2[1024] = {}, t3[1024] = {}, t4[1024] = {};
    int number = 0;
    if (!nqsGetNextMessage(cd, &number, t1, t2, t3, t4)) {
      // A 0 from the stub with no error text means the log is exhausted rather than failed.
      atEnd = nqsGetLastError()[0] == '\0';
      return 0;
    }
    type = number;
    dateTime = t1;
    source = t2;
    description = t3;
    extended = t4;
    return 1;
  });
  // For a log of 3 entries the fourth call returns 0 here with an empty text.
  if (!ok && atEnd) SetLastError("");
  return ok;
}

int SFCMessageLog::ClearAllLogEntries() {
  int ok = harrow::RemoteVoidCall(conid_, harrow::Stub::kServer,
                                  [](ConnectDescr* cd) { nqsClearMessageLog(cd); });
  if (ok) {
    // The count is zeroed locally rather than read again.
    count_ = 0;
    harrow::RecordChange(conid_, "Clear message log", "");
  }
  return ok;
}

int SFCMessageLog::GetSettings(SFCMessageLogSettings& out) {
  // Filled in a local so that `out` is untouched on failure; the reserved fields are kept so that
  // a later SetSettings writes them back unchanged.
  SFCMessageLogSettings read;
  int* r = read.reserved;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    char fileName[1024] = {}, text[1024] = {};
    if (!nqsGetMessageLogSettings(cd, &read.enabled, &read.maxEntries, &read.logInformation,
                                  &read.logWarnings, fileName, &read.writeFile, &r[0], &r[1],
                                  &r[2], text, &r[3], &r[4], &r[5], &r[6])) {
      return 0;
    }
    read.fileName = fileName;
    read.reservedText = text;
    out = read;
    return 1;
  });
}

int SFCMessageLog::SetSettings(const SFCMessageLogSettings& in) {
  // A maximum of 0 or below is refused before any server call.
  if (in.maxEntries < 1) {
    SetLastError("IDS_BADVALUE", "SFCMessageLog::SetSettings");
    return 0;
  }
  const int* r = in.reserved;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsSetMessageLogSettings(cd, in.enabled, in.maxEntries, in.logInformation,
                                    in.logWarnings, in.fileName.c_str(), in.writeFile, r[0],
                                    r[1], r[2], in.reservedText.c_str(), r[3], r[4], r[5], r[6]);
  });
  // With the default settings the audit text is "1,10000,1,1,MessageLog.txt".
  if (ok) harrow::RecordChange(conid_, "Set message log settings", "", "", std::to_string(in.enabled) + "," + std::to_string(in.maxEntries) + "," + std::to_string(in.logInformation) + "," + std::to_string(in.logWarnings) + "," + in.fileName);
  return ok;
}
