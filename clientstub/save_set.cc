// The loaded save set: its general values, applications, paths with file types, files
// and wildcards. Lists are read one entry per call; the server keeps the position.
#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "trace/nqtrace.h"

using namespace clientstub;

namespace {

// A size query answered with one integer; 0 on failure.
int AskCount(ConnectDescr* cd, const char* function) {
  int count = 0;
  Reply reply(cd, nqrCall(cd, function, nullptr) != 0);
  // Only the failure path calls Finish; a successful count returns straight to the caller. A count
  // of 0 from the server and a failure both return 0, so the result alone does not tell an empty
  // list from a failure.
  if (!reply.Int(&count).ok()) {
    Finish(cd, false);
    return 0;
  }
  return count;
}

// Shared by the include and exclude wildcard lists, which differ only in the server function
// named. The reply holds four texts and then one integer, read in that order.
int NextWildCard(ConnectDescr* cd, const char* function, char* t1, char* t2, char* t3, char* t4,
                 int* value) {
  Reply reply(cd, nqrCall(cd, function, nullptr) != 0);
  return Finish(cd, reply.Text(t1).Text(t2).Text(t3).Text(t4).Int(value).ok());
}

void AddWildCard(ConnectDescr* cd, const char* function, const char* t1, const char* t2,
                 const char* t3, const char* t4, int value) {
  // The four texts and the integer are joined with "~~" in the order NextWildCard reads them back.
  Finish(cd, nqrCall(cd, function, "%s~~%s~~%s~~%s~~%d", Str(t1), Str(t2), Str(t3), Str(t4),
                     value) != 0);
}

}  // namespace

extern "C" {

void nqcInitSaveSetProfile(ConnectDescr* cd, const char* text1, const char* text2, int value) {
  // The two texts and the value go in one call joined with "~~"; no reply is read, only whether
  // the call went through.
  Finish(cd,
         nqrCall(cd, "nqcInitSaveSetProfile", "%s~~%s~~%d", Str(text1), Str(text2), value) != 0);
}

int nqcReadSaveSetProfile(ConnectDescr* cd, const char* text1, const char* text2) {
  nqtTrace("nqcReadSaveSetProfile: %s %s", Str(text1), Str(text2));
  return Finish(cd, nqrCall(cd, "nqcReadSaveSetProfile", "%s~~%s", Str(text1), Str(text2)) != 0);
}

int nqcWriteSaveSetProfile(ConnectDescr* cd) {
  // The library keeps no save-set name; the server knows which set is loaded.
  nqtTrace("nqClient:nqcWriteSaveSetProfile: saving backup set: %s", "");
  return Finish(cd, nqrCall(cd, "nqcWriteSaveSetProfile", nullptr) != 0);
}

int nqcGetSaveSetMiscInfo(ConnectDescr* cd, int* m1, int* m2, int* m3, int* m4, int* m5, int* m6,
                          int* m7, int* m8, int* m9, int* m10) {
  Format format = ServerFormat(cd);
  // The format is taken before the call and decides how many values the reply holds: ten, nine or
  // eight.
  Reply reply(cd, nqrCall(cd, "nqcGetSaveSetMiscInfo", nullptr) != 0);
  reply.Int(m1).Int(m2).Int(m3).Int(m4).Int(m5).Int(m6).Int(m7).Int(m8);
  if (format == Format::kNewest) {
    reply.Int(m9).Int(m10);
  } else if (format == Format::kIntermediate) {
    // An intermediate server's ninth value is m10, not m9; m9 is then set to 0, but only when the
    // reply was read without failure.
    reply.Int(m10);
    if (reply.ok() && m9 != nullptr) *m9 = 0;
  } else if (reply.ok() && m10 != nullptr) {
    *m10 = 0;  // m9 stays as it was: the oldest servers never had it
  }
  return Finish(cd, reply.ok());
}

void nqcSetSaveSetMiscInfo(ConnectDescr* cd, int m1, int m2, int m3, int m4, int m5, int m6, int m7,
                           int m8, int m9, int m10) {
  const char* function = "nqcSetSaveSetMiscInfo";
  int sent = 0;
  // The sent values follow the same layout as the reads: the intermediate form skips m9 and sends
  // m10 ninth, and the oldest form ends at m8. A format outside these three cases leaves sent at
  // 0, so Finish sees a failure.
  switch (ServerFormat(cd)) {
    case Format::kNewest:
      sent = nqrCall(cd, function, "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d", m1, m2, m3, m4, m5, m6,
                     m7, m8, m9, m10);
      break;
    case Format::kIntermediate:
      sent = nqrCall(cd, function, "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d", m1, m2, m3, m4, m5, m6, m7,
                     m8, m10);
      break;
    case Format::kOldest:
      sent =
          nqrCall(cd, function, "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d", m1, m2, m3, m4, m5, m6, m7, m8);
      break;
  }
  Finish(cd, sent != 0);
}

int nqcGetSaveSetAppListSize(ConnectDescr* cd) {
  return AskCount(cd, "nqcGetSaveSetAppListSize");
}

int nqcGetSaveSetNextAppList(ConnectDescr* cd, char* text1, char* text2) {
  int result = 0;
  Reply reply(cd, nqrCall(cd, "nqcGetSaveSetNextAppList", nullptr) != 0);
  // The first integer of the reply is the result. A successful read returns it without Finish; a
  // failed one returns what Finish makes of the failure.
  if (!reply.Int(&result).Text(text1).Text(text2).ok()) return Finish(cd, false);
  return result;
}

void nqcAddSaveSetNextAppList(ConnectDescr* cd, const char* text1, const char* text2) {
  Finish(cd, nqrCall(cd, "nqcAddSaveSetNextAppList", "%s~~%s", Str(text1), Str(text2)) != 0);
}

int nqcGetSaveSetPathListSize(ConnectDescr* cd) {
  return AskCount(cd, "nqcGetSaveSetPathListSize");
}

int nqcGetSaveSetNextExtensionPathList(ConnectDescr* cd, char* path, int* value) {
  Reply reply(cd, nqrCall(cd, "nqcGetSaveSetNextExtensionPathList", nullptr) != 0);
  return Finish(cd, reply.Text(path).Int(value).ok());
}

void nqcAddSaveSetNextExtensionPathList(ConnectDescr* cd, const char* path, int value1,
                                        int value2) {
  const char* function = "nqcAddSaveSetNextExtensionPathList";
  // An oldest-format server takes only the path and value1; value2 is dropped.
  int sent = ServerFormat(cd) == Format::kOldest
                 ? nqrCall(cd, function, "%s~~%d", Str(path), value1)
                 : nqrCall(cd, function, "%s~~%d~~%d", Str(path), value1, value2);
  Finish(cd, sent != 0);
}

int nqcGetSaveSetNextFilesPath(ConnectDescr* cd, char* path, int* value1, int* value2) {
  Reply reply(cd, nqrCall(cd, "nqcGetSaveSetNextFilesPath", nullptr) != 0);
  return Finish(cd, reply.Text(path).Int(value1).Int(value2).ok());
}

void nqcAddSaveSetNextFilesPathList(ConnectDescr* cd, const char* path, int value1, int value2,
                                    int value3) {
  const char* function = "nqcAddSaveSetNextFilesPathList";
  // As with the extension paths, the oldest format takes one value fewer: value3 is dropped.
  int sent = ServerFormat(cd) == Format::kOldest
                 ? nqrCall(cd, function, "%s~~%d~~%d", Str(path), value1, value2)
                 : nqrCall(cd, function, "%s~~%d~~%d~~%d", Str(path), value1, value2, value3);
  Finish(cd, sent != 0);
}

int nqcGetSaveSetNextFilesPathFile(ConnectDescr* cd, char* text1, char* text2, char* text3,
                                   unsigned long* value) {
  bool oldest = ServerFormat(cd) == Format::kOldest;
  Reply reply(cd, nqrCall(cd, "nqcGetSaveSetNextFilesPathFile", nullptr) != 0);
  reply.Text(text1).Text(text2).Text(text3);
  // An oldest-format server sends only the three texts, so *value is left as the caller had it.
  if (!oldest) reply.ULong(value);
  return Finish(cd, reply.ok());
}

void nqcSetSaveSetNextFilesPathFile(ConnectDescr* cd, const char* path, unsigned long value1,
                                    unsigned long value2, unsigned long value3) {
  const char* function = "nqcSetSaveSetNextFilesPathFile";
  // Mirrors the read: the oldest form sends two values and drops value3.
  int sent = ServerFormat(cd) == Format::kOldest
                 ? nqrCall(cd, function, "%s~~%lu~~%lu", Str(path), value1, value2)
                 : nqrCall(cd, function, "%s~~%lu~~%lu~~%lu", Str(path), value1, value2, value3);
  Finish(cd, sent != 0);
}

int nqcGetNumBackupSetIncWildCard(ConnectDescr* cd) {
  // Both wildcard counts go through AskCount, so each returns 0 on failure.
  return AskCount(cd, "nqcGetNumBackupSetIncWildCard");
}

int nqcGetNumBackupSetExcWildCard(ConnectDescr* cd) {
  return AskCount(cd, "nqcGetNumBackupSetExcWildCard");
}

int nqcGetNextBackupSetIncWildCard(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                   int* value) {
  return NextWildCard(cd, "nqcGetNextBackupSetIncWildCard", t1, t2, t3, t4, value);
}

int nqcGetNextBackupSetExcWildCard(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                   int* value) {
  return NextWildCard(cd, "nqcGetNextBackupSetExcWildCard", t1, t2, t3, t4, value);
}

void nqcAddNextBackupSetIncWildCard(ConnectDescr* cd, const char* t1, const char* t2,
                                    const char* t3, const char* t4, int value) {
  AddWildCard(cd, "nqcAddNextBackupSetIncWildCard", t1, t2, t3, t4, value);
}

void nqcAddNextBackupSetExcWildCard(ConnectDescr* cd, const char* t1, const char* t2,
                                    const char* t3, const char* t4, int value) {
  AddWildCard(cd, "nqcAddNextBackupSetExcWildCard", t1, t2, t3, t4, value);
}

}  // extern "C"
