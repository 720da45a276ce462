// nqtTrace in plain C++, for processors without an entry of their own. With
// tracing off it costs the variadic function's register save and one test.
#include <cstdarg>

#include "trace/nqtrace.h"
#include "trace/trace_state.h"

extern "C" void nqtTrace(const char* format, ...) {
  if (!nqtrace::TraceOn()) return;
  va_list args;
  va_start(args, format);
  nqtrace::WriteLine(format, args);
  va_end(args);
}
