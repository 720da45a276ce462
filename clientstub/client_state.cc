/*
 * Holds the client stub's module-wide state and the small helpers every function family shares.
 * The last-error object and the library folder are function-local statics created on first use.
 * ServerFormat picks a request layout from the server's version text. Finish turns a call's
 * success into 1, or records the transport error and returns 0.
 */
#include "clientstub/client_state.h"

#include <cstring>

#include "common/last_error.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace clientstub {

common::LastError& LastError() {
  // constinit makes the object constant-initialized, so it exists before any other static
  // initializer in the module can call LastError.
  static constinit common::LastError lastError(common::kClientStubRules, nqtTrace);
  return lastError;
}

const std::string& LibraryFolder() {
  // Computed once, from the module file that contains this function's own address.
  static const std::string folder =
      platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&LibraryFolder))) +
      "/";
  return folder;
}

Format ServerFormat(ConnectDescr* cd) {
  char version[32] = "";
  // The version is fetched on every call. The 32-byte buffer starts empty, so an empty result
  // falls through to kNewest.
  nqrGetServerVersion(cd, version);
  if (std::strcmp(version, "1.1") == 0) return Format::kOldest;
  // Only a four-character prefix is compared. For example, "11.05" is intermediate, while "1.10"
  // is newest because only exactly "1.1" is oldest.
  if (std::strncmp(version, "11.0", 4) == 0) return Format::kIntermediate;
  return Format::kNewest;
}

int Finish(ConnectDescr* cd, bool ok) {
  if (ok) return 1;
  // The connection's error text replaces whatever last error was set before.
  LastError().Set(nqrGetLastErrorC(cd), nullptr);
  return 0;
}

}  // namespace clientstub
