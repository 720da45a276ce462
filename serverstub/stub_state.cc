/*
 * Keeps the stub's module-wide state: one last-error object shared by all callers and fed from the
 * transport on failure, and the library's folder, worked out once on first use.
 */
#include "serverstub/stub_state.h"

#include "common/last_error.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace serverstub {

common::LastError& LastError() {
  static constinit common::LastError lastError(common::kServerStubRules, nqtTrace);
  return lastError;
}

void SetErrorFromTransport(ConnectDescr* cd) {
  LastError().Set(nqrGetLastErrorC(cd), nullptr);
}

const std::string& LibraryFolder() {
  static const std::string folder =
      platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&LibraryFolder)));
  return folder;
}

}  // namespace serverstub
