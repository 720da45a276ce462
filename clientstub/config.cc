// Loading, storing and checking a configuration on the server.
#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "trace/nqtrace.h"

using namespace clientstub;

extern "C" {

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

int nqcImportConfig(...) {
  return 1;
}

int nqcExportConfig(...) {
  return 0;
}

}  // extern "C"
