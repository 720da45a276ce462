// Loading, storing, checking and listing configurations on the server.
#include "clientstub/client_state.h"
#include "clientstub/name_list.h"
#include "clientstub/nqclient.h"
#include "trace/nqtrace.h"

using namespace clientstub;

extern "C" {

// The name is traced, sent as the single request field, and success or failure is reported through
// Finish.
int nqcReadConfigInfo(ConnectDescr* cd, const char* name) {
  nqtTrace("nqClient:nqcReadConfigInfo: %s", Str(name));
  return Finish(cd, nqrCall(cd, "nqcReadConfigInfo", "%s", Str(name)) != 0);
}

int nqcWriteConfigInfo(ConnectDescr* cd, const char* name) {
  nqtTrace("nqClient:nqcWriteConfigInfo: %s", Str(name));
  return Finish(cd, nqrCall(cd, "nqcWriteConfigInfo", "%s", Str(name)) != 0);
}

int nqcCheckConfigFile(ConnectDescr* cd, const char* name) {
  nqtTrace("nqClient:nqcCheckConfigFile: checking database %s", Str(name));
  return Finish(cd, nqrCall(cd, "nqcCheckConfigFile", "%s", Str(name)) != 0);
}

// maxNames is both sent to the server and passed to ReadNameList. If the call fails, Finish
// records the transport error; otherwise the result is ReadNameList's, which sets no last error
// here.
int nqcGetConfigList(ConnectDescr* cd, int maxNames, char*** list, int* count) {
  nqtTrace("nqClient:nqcGetConfigList: maxNames=%d", maxNames);
  if (nqrCall(cd, "nqcGetConfigList", "%d", maxNames) == 0) return Finish(cd, false);
  return ReadNameList(cd, maxNames, list, count) ? 1 : 0;
}

int nqcImportConfig(...) {
  return 1;
}

int nqcExportConfig(...) {
  return 0;
}

}  // extern "C"
