#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

int SFCMessageLog::Refresh() {
  int count = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    nqsSetLastError("", nullptr);
    count = nqsGetMessageLogCount(cd);
    return nqsGetLastError()[0] == '\0' ? 1 : 0;
  });
  if (ok) count_ = count;
  return ok;
}

void SFCMessageLog::SetStartPosition() {
  harrow::RemoteCall(conid_, harrow::Stub::kServer, [](ConnectDescr* cd) {
    nqsSetStartPositionInMessageLog(cd);
    return 1;
  });
}

int SFCMessageLog::GetNextMessage(int& type, std::string& dateTime, std::string& source,
                                  std::string& description, std::string& extended) {
  bool atEnd = false;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    char t1[1024] = {}, t2[1024] = {}, t3[1024] = {}, t4[1024] = {};
    int number = 0;
    if (!nqsGetNextMessage(cd, &number, t1, t2, t3, t4)) {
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
  if (!ok && atEnd) SetLastError("");
  return ok;
}

int SFCMessageLog::ClearAllLogEntries() {
  int ok = harrow::RemoteVoidCall(conid_, harrow::Stub::kServer,
                                  [](ConnectDescr* cd) { nqsClearMessageLog(cd); });
  if (ok) count_ = 0;
  return ok;
}
