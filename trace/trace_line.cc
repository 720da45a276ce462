// The text of one trace line.
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "trace/message_format.h"
#include "trace/trace_state.h"

namespace nqtrace {

size_t BuildLine(char (&line)[kMaxLine + 1], const char* format, va_list args) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  size_t n = strftime(line, sizeof line, "%d/%m/%y %H:%M:%S", &local);
  int stamp = snprintf(line + n, sizeof line - n, ":%-3u %d %d ",
                       static_cast<unsigned>(now.tv_nsec / 1000000), static_cast<int>(getpid()),
                       static_cast<int>(gettid()));
  if (stamp > 0) n += static_cast<size_t>(stamp);
  // The message may fill the line up to the "\n" that always ends it.
  n += FormatTraceMessage(line + n, kMaxLine - n, format, args);
  line[n++] = '\n';
  line[n] = '\0';
  return n;
}

}  // namespace nqtrace
