// Message log, activity and connectivity monitors, backup logs, data folders and the
// discovery table.
#include <cstring>

#include "serverstub/batch_iterator.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

// Walk state lives at file scope rather than per `cd`. There is one message-log walk and one
// data-folder walk across all connections, and the two do not disturb each other.
BatchIterator g_messages("nqsGetNextMessages");
BatchIterator g_dataFolders("nqsGetNextDataFolders");

// Returned pointers point into these buffers, so each discovery call overwrites the text that the
// previous call of the same kind returned.
char g_discoveryTable[kTextSize] = "";
char g_discoveryItem[kTextSize] = "";

// Used for requests whose reply has no fields. Only the call's success reaches Finish, and its
// result is dropped because the exported callers return void.
void NoResult(ConnectDescr* cd, const char* function) {
  Finish(cd, nqrCall(cd, function, nullptr) != 0);
}

}  // namespace

extern "C" {

int nqsGetNextMessage(ConnectDescr* cd, int* number, char* text1, char* text2, char* text3,
                      char* text4) {
  return g_messages.Next(cd, [&] {
    // Unlike the other readers here, this Reply is built from `cd` alone, with no nqrCall. The
    // entry's fields are read in order: the number first, then the four texts.
    return Reply(cd).Int(number).Text(text1).Text(text2).Text(text3).Text(text4).ok();
  });
}

int nqsGetMessageLogCount(ConnectDescr* cd) {
  int count = 0;
  if (Finish(cd, Reply(cd, nqrCall(cd, "nqsGetMessageLogCount", nullptr) != 0).Int(&count).ok()) ==
      0) {
    // A failed call also returns 0, the same as an empty log.
    return 0;
  }
  return count;
}

void nqsSetStartPositionInMessageLog(ConnectDescr* cd) {
  // A walk left unfinished would otherwise read the rest of its batch from this call's
  // reply and fail once per entry it still counts.
  g_messages.Reset();
  NoResult(cd, "nqsSetStartPositionInMessageLog");
}

void nqsClearMessageLog(ConnectDescr* cd) {
  NoResult(cd, "nqsClearMessageLog");
}

int nqsGetNextActivityItem(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4, char* t5,
                           int* value) {
  // Each item is a fresh request with no local batch, which is why setting the activity start
  // position needs no Reset.
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetNextActivityItem", nullptr) != 0)
                        .Text(t1)
                        .Text(t2)
                        .Text(t3)
                        .Text(t4)
                        .Text(t5)
                        .Int(value)
                        .ok());
}

void nqsSetStartPositionInActivityLog(ConnectDescr* cd) {
  NoResult(cd, "nqsSetStartPositionInActivityLog");
}

int nqsGetNextConnectivityItem(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4, char* t5,
                               char* t6, int* value) {
  // Same shape as the activity walk with a sixth text; the integer is always the last field.
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetNextConnectivityItem", nullptr) != 0)
                        .Text(t1)
                        .Text(t2)
                        .Text(t3)
                        .Text(t4)
                        .Text(t5)
                        .Text(t6)
                        .Int(value)
                        .ok());
}

void nqsSetStartPositionInConnectivityLog(ConnectDescr* cd) {
  NoResult(cd, "nqsSetStartPositionInConnectivityLog");
}

int nqsGetBackupLog(ConnectDescr* cd, const char* user, const char* logName, char* out, int value,
                    int* count) {
  // Request fields go out as user, log name and `value` joined by "~~"; the reply gives the text
  // and then the count.
  Reply reply(cd,
              nqrCall(cd, "nqsGetBackupLog", "%s~~%s~~%d", Str(user), Str(logName), value) != 0);
  return Finish(cd, reply.Text(out).Int(count).ok());
}

int nqsGetLogFileNames(ConnectDescr* cd, const char* user, char* out, int value, int* count) {
  Reply reply(cd, nqrCall(cd, "nqsGetLogFileNames", "%s~~%d", Str(user), value) != 0);
  return Finish(cd, reply.Text(out).Int(count).ok());
}

int nqsGetNextDataFolder(ConnectDescr* cd, char* out) {
  // Same walk as nqsGetNextMessage with one text per entry; no exported call in this file resets
  // this iterator.
  return g_dataFolders.Next(cd, [&] { return Reply(cd).Text(out).ok(); });
}

const char* nqsGetDiscoveryTable(ConnectDescr* cd) {
  char table[kTextSize];
  Reply reply(cd, nqrCall(cd, "nqsGetDiscoveryTable", nullptr) != 0);
  // Reading into a local buffer first means a failed call returns null and leaves the previously
  // returned table text unchanged.
  if (!reply.Text(table, sizeof table).ok()) return nullptr;
  std::memcpy(g_discoveryTable, table, sizeof table);
  nqtTrace("nqServer:nqsGetDiscoveryTable: %s", g_discoveryTable);
  return g_discoveryTable;
}

const char* nqsGetNextDiscoveryTableItem(ConnectDescr* cd) {
  char item[kTextSize];
  // Reads the next field of the reply that nqsGetDiscoveryTable received; as there, the shared
  // buffer changes only on success.
  if (!Reply(cd).Text(item, sizeof item).ok()) return nullptr;
  std::memcpy(g_discoveryItem, item, sizeof item);
  nqtTrace("nqServer:nqsGetNextDiscoveryTableItem: %s", g_discoveryItem);
  return g_discoveryItem;
}

}  // extern "C"
