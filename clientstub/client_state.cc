#include "clientstub/client_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace clientstub {
namespace {

constexpr size_t kMessageBufferSize = 512;  // numbered texts are read into 512 bytes

char g_lastError[kLastErrorSize] = "";

}  // namespace

void SetLastErrorText(const char* text, const char* detail) {
  std::string composed;
  if (text != nullptr) {
    composed = text;
  } else {
    // The platform layer's code when it recorded one, else the C library's (the
    // thread's last system error of a call the caller made itself).
    int code = platform::GetLastError();
    if (code == 0 && errno != 0) code = platform::ErrorFromErrno(errno);
    if (platform::SystemErrorTextKnown(code)) {
      composed = platform::SystemErrorText(code);
      if (!composed.empty() && composed.back() == '\n') composed.pop_back();
      if (!composed.empty() && composed.back() == '\r') composed.pop_back();
    } else {
      // The "l" after the number is part of the product's text.
      composed =
          "Message not found for errorcode: " + std::to_string(static_cast<unsigned>(code)) + "l";
    }
  }
  if (detail != nullptr) {
    composed += ": ";
    composed += detail;
  }
  CopyBounded(composed, g_lastError, sizeof g_lastError);
  if (g_lastError[0] != '\0') nqtTrace("nqClient:nqcSetLastError: %s", g_lastError);
}

void SetNumberedError(unsigned number, const char* detail) {
  if (number == 0) {
    SetLastErrorText(nullptr, detail);
    return;
  }
  std::string text = common::MessageText(number);
  if (text.size() >= kMessageBufferSize) text.resize(kMessageBufferSize - 1);
  SetLastErrorText(text.c_str(), detail);
}

const char* LastErrorText() {
  return g_lastError;
}

void ClearLastError() {
  g_lastError[0] = '\0';
}

const std::string& LibraryFolder() {
  static const std::string folder =
      platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&LibraryFolder))) +
      "/";
  return folder;
}

void CopyBounded(const std::string& text, char* out, int size) {
  if (out == nullptr || size < 1) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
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
  SetLastErrorText(nqrGetLastErrorC(cd), nullptr);
  return 0;
}

}  // namespace clientstub
