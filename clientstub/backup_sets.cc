// The backup sets of a configuration, and the configurations that use a backup set.
#include <climits>
#include <cstdlib>
#include <string>

#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "trace/nqtrace.h"

using namespace clientstub;

extern "C" {

// Returns nothing. A failed call shows only through the last-error text that Finish sets.
void nqcReadBackupSetList(ConnectDescr* cd, const char* name) {
  Finish(cd, nqrCall(cd, "nqcReadBackupSetList", "%s", Str(name)) != 0);
}

// Reads one entry per call into out, which the caller must size for the text field. It returns 1
// when the call and the text read both succeed; otherwise it returns 0 with the last error set.
int nqcGetNextBackupSetList(ConnectDescr* cd, char* out) {
  Reply reply(cd, nqrCall(cd, "nqcGetNextBackupSetList", nullptr) != 0);
  return Finish(cd, reply.Text(out).ok());
}

// Unlike its neighbours, this function does not go through Finish. A failed call returns 0 without
// touching the last-error text.
int nqcBackupSetExists(ConnectDescr* cd, const char* text1, const char* text2) {
  nqtTrace("nqClient:nqcBackupSetExists: %s: %s", Str(text1), Str(text2));
  return nqrCall(cd, "nqcBackupSetExists", "%s~~%s", Str(text1), Str(text2)) != 0 ? 1 : 0;
}

// The reply carries a length, then the text. A block of length + 1 bytes is allocated and handed
// to the caller, who must release it with free.
int nqcGetAllConfigsForABackup(ConnectDescr* cd, const char* backupSet, char** out) {
  int length = 0;
  Reply reply(cd, nqrCall(cd, "nqcGetAllConfigsForABackup", "%s", Str(backupSet)) != 0);
  if (!reply.Int(&length).ok()) return Finish(cd, false);
  // For example, a length of -3 becomes 0, giving a 1-byte block that holds an empty string. The
  // function then returns 0 even though the read succeeded.
  if (length < 0) length = 0;  // a negative length announces no text
  size_t size = static_cast<size_t>(length) + 1;
  char* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) return 0;
  block[0] = '\0';
  // The read bound is the block size, capped at INT_MAX because the transport takes an int. For
  // example, a length of 5 gives a 6-byte block and a bound of 6.
  int bound = length < INT_MAX ? length + 1 : INT_MAX;
  if (nqrGetNextArgN_s(block, bound, cd) == 0) {
    std::free(block);
    return Finish(cd, false);
  }
  // A null out still consumes the reply, but the text is discarded and the function returns 0.
  if (out == nullptr) {
    std::free(block);
    return 0;
  }
  *out = block;
  return length != 0 ? 1 : 0;
}

}  // extern "C"
