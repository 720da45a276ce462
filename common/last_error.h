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
  const char* traceFormat;          // each text set that is not empty is traced so (one %s)
};

// The two stubs' rules: the client's texts fit 260 bytes, numbered ones are read into
// 512, and without a platform error errno names the failure; the server's fit its
// callers' 1024-byte buffers, numbered ones are read into 500.
constexpr LastErrorRules kClientStubRules{260,  512,   true,
                                          true, false, "nqClient:nqcSetLastError: %s"};
constexpr LastErrorRules kServerStubRules{1024, 500, false, false, true, "nqServer:%s"};

// Writes a trace line (the trace library's nqtTrace).
using TraceFunction = void (*)(const char* format, ...);

// Not thread-safe: each library keeps one, as its callers expect.
class LastError {
 public:
  static constexpr size_t kMaxTextSize = 1024;

  // `rules` must outlive the object; its textSize is at most kMaxTextSize. `trace`
  // may be null.
  constexpr LastError(const LastErrorRules& rules, TraceFunction trace)
      : rules_(rules), trace_(trace) {}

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
  TraceFunction trace_;
  char text_[kMaxTextSize] = "";
};

}  // namespace common
