// What the server holds of a user's backups: the list of backups, file revisions,
// backed-up files, the file list for a restore, and removing a capture profile.
#include <cstring>

#include "clientstub/client_state.h"
#include "clientstub/name_list.h"
#include "clientstub/nqclient.h"
#include "common/message_numbers.h"
#include "trace/nqtrace.h"

using namespace clientstub;

namespace {

// Checked with strlen before any server call, so a refused name never reaches the server.
constexpr size_t kMaxFileName = 128;  // file names of 128 characters or more are refused

// If the request was not sent, Finish records the transport error. Otherwise ReadNameList fills
// list and count, limited by the same maxNames that was sent to the server.
int ReadListReply(ConnectDescr* cd, bool called, int maxNames, char*** list, int* count) {
  if (!called) return Finish(cd, false);
  return ReadNameList(cd, maxNames, list, count) ? 1 : 0;
}

}  // namespace

extern "C" {

int nqcGetListOfBackups(ConnectDescr* cd, const char* user, int maxNames, char*** list,
                        int* count) {
  nqtTrace("nqClient:nqcGetListOfBackups: %s maxNames=%d", Str(user), maxNames);
  bool called = nqrCall(cd, "nqcGetListOfBackups", "%s~~%d", Str(user), maxNames) != 0;
  return ReadListReply(cd, called, maxNames, list, count);
}

int nqcGetRevisions(ConnectDescr* cd, const char* file, const char* text2, int maxNames,
                    char*** list, int* count) {
  // A null file counts as empty and passes this check. A name of 128 or more bytes sets the
  // numbered message and returns 0 without a call.
  if (std::strlen(Str(file)) >= kMaxFileName) {
    LastError().SetNumbered(common::kMsgFileNameTooLong, nullptr);
    return 0;
  }
  bool called = nqrCall(cd, "nqcGetRevisions", "%s~~%s~~%d", Str(file), Str(text2), maxNames) != 0;
  return ReadListReply(cd, called, maxNames, list, count);
}

int nqcGetBackedUpFiles(ConnectDescr* cd, const char* t1, const char* t2, const char* t3,
                        const char* t4, int value) {
  const char* function = "nqcGetBackedUpFiles";
  // Oldest-format servers receive only the first three texts; t4 and value are dropped. The server
  // version is queried on every call.
  int sent =
      ServerFormat(cd) == Format::kOldest
          ? nqrCall(cd, function, "%s~~%s~~%s", Str(t1), Str(t2), Str(t3))
          : nqrCall(cd, function, "%s~~%s~~%s~~%s~~%d", Str(t1), Str(t2), Str(t3), Str(t4), value);
  return Finish(cd, sent != 0);
}

// Sends the file name and value as one request and reports only whether the call succeeded.
int nqcWriteFileListForRestore(ConnectDescr* cd, const char* file, int value) {
  return Finish(cd, nqrCall(cd, "nqcWriteFileListForRestore", "%s~~%d", Str(file), value) != 0);
}

// The trace is written before validation, so refused requests are traced too.
int nqcCaptureProfileRemove(ConnectDescr* cd, const char* source, const char* backupSetName) {
  nqtTrace("nqClient:nqcCaptureProfileRemove: deleting backup set: %s from %s", Str(backupSetName),
           Str(source));
  // Str turns null into an empty string, so either a null or an empty name is refused before any
  // call. The refusal records the function name with the numbered message.
  if (Str(source)[0] == '\0' || Str(backupSetName)[0] == '\0') {
    LastError().SetNumbered(common::kMsgRequiredNameEmpty, "nqcCaptureProfileRemove");
    return 0;
  }
  return Finish(
      cd, nqrCall(cd, "nqcCaptureProfileRemove", "%s~~%s", Str(source), Str(backupSetName)) != 0);
}

}  // extern "C"
