/*
 * Builds the last-error text. Set takes a given text or the system's text, appends ": " and a
 * detail, cuts the result to the rules' size and traces it. SetNumbered looks the number up in the
 * message module and hands the text to Set. The rules given at construction choose the fallbacks,
 * the sizes and the trace format.
 */
#include "common/last_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "platform/errors.h"

namespace common {
namespace {

void CutCrLf(std::string& text) {
  // Only a final CRLF pair is removed, and only once; a lone "\n" stays.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
    text.resize(text.size() - 2);
  }
}

std::string SystemText(bool errnoFallback) {
  int code = platform::GetLastError();
  // The thread's last system error of a call the caller made itself.
  if (errnoFallback && code == 0 && errno != 0) code = platform::ErrorFromErrno(errno);
  // A code with no system text gets a fixed text that prints the code unsigned, so a negative code
  // shows as a large number.
  if (!platform::SystemErrorTextKnown(code)) {
    // The "l" after the number is part of the product's text.
    return "Message not found for errorcode: " + std::to_string(static_cast<unsigned>(code)) + "l";
  }
  std::string text = platform::SystemErrorText(code);
  CutCrLf(text);
  return text;
}

}  // namespace

void CopyBounded(const std::string& text, char* out, int size) {
  if (out == nullptr || size < 1) return;
  // With size 260 and a 300-byte text, n is 259 and the terminator goes at out[259].
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void LastError::Set(const char* text, const char* detail) {
  std::string composed;
  if (text != nullptr) {
    composed = text;
    if (rules_.cutsCrLfOfGivenTexts) CutCrLf(composed);
  } else {
    composed = SystemText(rules_.errnoFallback);
  }
  if (detail != nullptr) {
    composed += ": ";
    composed += detail;
  }
  // The size is capped at kMaxTextSize, so the copy stays inside text_ even if textSize is larger.
  CopyBounded(composed, text_, static_cast<int>(std::min(rules_.textSize, kMaxTextSize)));
  // An empty result is not traced, for example an empty given text with no detail.
  if (text_[0] != '\0' && trace_ != nullptr) trace_(rules_.traceFormat, text_);
}

void LastError::SetNumbered(unsigned number, const char* detail) {
  if (number == 0 && rules_.numberZeroIsSystemText) {
    Set(nullptr, detail);
    return;
  }
  std::string text = MessageText(number);
  // The message is cut before the detail is added, so a client message keeps at most 511 bytes,
  // and Set then cuts the whole text to textSize.
  if (text.size() >= rules_.messageReadSize) text.resize(rules_.messageReadSize - 1);
  Set(text.c_str(), detail);
}

}  // namespace common
