#include "serverstub/stub_state.h"

#include <cstdio>
#include <cstring>

#include "common/messages.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

namespace serverstub {
namespace {

char g_lastError[kTextSize] = "";

}  // namespace

void SetLastErrorText(const char* text, const char* detail) {
  std::string composed;
  if (text != nullptr) {
    composed = text;
  } else {
    int code = platform::GetLastError();
    if (platform::SystemErrorTextKnown(code)) {
      composed = platform::SystemErrorText(code);
    } else {
      // The "l" after the number is part of the product's text.
      composed =
          "Message not found for errorcode: " + std::to_string(static_cast<unsigned>(code)) + "l";
    }
  }
  if (composed.size() >= 2 && composed.compare(composed.size() - 2, 2, "\r\n") == 0) {
    composed.resize(composed.size() - 2);
  }
  if (detail != nullptr) {
    composed += ": ";
    composed += detail;
  }
  CopyBounded(composed, g_lastError, sizeof g_lastError);
  if (g_lastError[0] != '\0') nqtTrace("nqServer:%s", g_lastError);
}

void SetNumberedError(unsigned number, const char* detail) {
  std::string text = common::MessageText(number);
  if (text.size() >= 500) text.resize(499);  // the product reads message texts into 500 bytes
  SetLastErrorText(text.c_str(), detail);
}

void ClearLastError() {
  g_lastError[0] = '\0';
}

void SetErrorFromTransport(ConnectDescr* cd) {
  SetLastErrorText(nqrGetLastErrorC(cd), nullptr);
}

const std::string& LibraryFolder() {
  static const std::string folder =
      platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&LibraryFolder)));
  return folder;
}

void CopyBounded(const std::string& text, char* out, int size) {
  if (out == nullptr || size < 1) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

const char* LastErrorText() {
  return g_lastError;
}

}  // namespace serverstub
