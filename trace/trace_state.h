// The process-wide trace state: the switch, the trace file name with its size limit,
// the file-enabled flag and the one lock that serialises every line of the process.
// The file is open only while one line is written, so that several processes can
// append to it and nothing is lost when a process dies.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>

namespace nqtrace {

constexpr char kDefaultTraceFile[] = "c:\\nqTrace.log";
constexpr char kLastResortFileName[] = "QorvClient.log";
constexpr size_t kMaxTraceFileName = 259;  // characters kept of a trace file name
constexpr size_t kMaxLine = 4095;          // characters of a line, "\n" included
constexpr long long kDefaultSizeLimit = 1048576;

}  // namespace nqtrace

// The trace switch, read without the lock: the first (and, while off, only) thing a
// line costs. C linkage so that the entry of nqtTrace can name it from assembly.
extern "C" std::atomic<int> nqtraceSwitch;
static_assert(sizeof(std::atomic<int>) == sizeof(int));

namespace nqtrace {

inline bool TraceOn() {
  return nqtraceSwitch.load(std::memory_order_relaxed) != 0;
}

// Sets the switch; 0 first forgets the trace file name (as SetTraceFile(nullptr)).
void SetTraceSwitch(int on);

// Keeps up to kMaxTraceFileName characters of `path` as the trace file name (nullptr:
// empty, the default file) and enables the file again. 1 for a path, 0 for nullptr.
int SetTraceFile(const char* path);

// Size limit in bytes; zero or less means none.
void SetSizeLimit(long long bytes);

// Writes one line (time stamp, process and thread id, the message, "\n") to the debug
// output and the trace file, with the fallbacks for a file that cannot be opened and
// the rotation to ".bak" past the size limit. Call only when TraceOn().
void WriteLine(const char* format, va_list args);
void WriteLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the text of a line into `line` and returns its length (<= kMaxLine, ends
// with "\n").
size_t BuildLine(char (&line)[kMaxLine + 1], const char* format, va_list args);

}  // namespace nqtrace
