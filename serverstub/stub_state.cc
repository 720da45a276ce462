#include "serverstub/stub_state.h"

#include "common/last_error.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace serverstub {
namespace {

void TraceLastError(const char* text) {
  nqtTrace("nqServer:%s", text);
}

// The callers' 1024-byte buffers; numbered texts are read into 500 bytes.
constexpr common::LastErrorRules kLastErrorRules{
    .textSize = kTextSize,
    .messageReadSize = 500,
    .errnoFallback = false,
    .numberZeroIsSystemText = false,
    .cutsCrLfOfGivenTexts = true,
    .trace = TraceLastError,
};

}  // namespace

common::LastError& LastError() {
  static constinit common::LastError lastError(kLastErrorRules);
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
