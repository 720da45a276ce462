#include "clientstub/client_state.h"

#include <cstring>

#include "common/last_error.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace clientstub {
namespace {

void TraceLastError(const char* text) {
  nqtTrace("nqClient:nqcSetLastError: %s", text);
}

// Numbered texts are read into 512 bytes; without a recorded platform error the
// C library's errno names the failure.
constexpr common::LastErrorRules kLastErrorRules{
    .textSize = kLastErrorSize,
    .messageReadSize = 512,
    .errnoFallback = true,
    .numberZeroIsSystemText = true,
    .cutsCrLfOfGivenTexts = false,
    .trace = TraceLastError,
};

}  // namespace

common::LastError& LastError() {
  static constinit common::LastError lastError(kLastErrorRules);
  return lastError;
}

const std::string& LibraryFolder() {
  static const std::string folder =
      platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&LibraryFolder))) +
      "/";
  return folder;
}

Format ServerFormat(ConnectDescr* cd) {
  char version[32] = "";
  nqrGetServerVersion(cd, version);
  if (std::strcmp(version, "1.1") == 0) return Format::kOldest;
  if (std::strncmp(version, "11.0", 4) == 0) return Format::kIntermediate;
  return Format::kNewest;
}

int Finish(ConnectDescr* cd, bool ok) {
  if (ok) return 1;
  LastError().Set(nqrGetLastErrorC(cd), nullptr);
  return 0;
}

}  // namespace clientstub
