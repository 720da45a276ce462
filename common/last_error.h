// The last-error text a stub library keeps for its callers: a given text or the
// system's text of the last error, ": " and a detail, cut to the library's buffer.
// The two stubs differ only in the rules below.
#pragma once

#include <cstddef>
#include <string>

namespace common {

// Copies `text` into `out`, cut to size - 1 bytes and terminated; nothing for size < 1.
void CopyBounded(const std::string& text, char* out, int size);

struct LastErrorRules {
  size_t textSize;                  // bytes the text keeps, its terminator included
  size_t messageReadSize;           // numbered texts are read into this many bytes
  bool errnoFallback;               // no platform error recorded: the C library's errno
  bool numberZeroIsSystemText;      // SetNumbered(0, ...) means the system's text
  bool cutsCrLfOfGivenTexts;        // a given text's final "\r\n" is cut as well
  void (*trace)(const char* text);  // each text set that is not empty
};

// Not thread-safe: each library keeps one, as its callers expect.
class LastError {
 public:
  static constexpr size_t kMaxTextSize = 1024;

  // `rules` must outlive the object; its textSize is at most kMaxTextSize.
  explicit constexpr LastError(const LastErrorRules& rules) : rules_(rules) {}

  // `text` (null: the system's text of the last error), then ": " and `detail`
  // unless it is null.
  void Set(const char* text, const char* detail);
  // Message `number` of the library's message texts, then ": " and `detail`.
  void SetNumbered(unsigned number, const char* detail);
  const char* text() const { return text_; }
  // Empties the text without tracing.
  void Clear() { text_[0] = '\0'; }

 private:
  const LastErrorRules& rules_;
  char text_[kMaxTextSize] = "";
};

}  // namespace common
