#include "peers/server/service_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace qorv::server {

bool IsJournalStream(int fd, const char* journal_stream) {
  if (journal_stream == nullptr) return false;
  uintmax_t device = 0, inode = 0;
  char end = '\0';
  // Exactly two numbers: a trailing character means a malformed value.
  if (std::sscanf(journal_stream, "%" SCNuMAX ":%" SCNuMAX "%c", &device, &inode, &end) != 2) {
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  return static_cast<uintmax_t>(status.st_dev) == device &&
         static_cast<uintmax_t>(status.st_ino) == inode;
}

std::string LogLineText(LogLevel level, std::string_view text, bool to_journal) {
  std::string line = to_journal ? "<" + std::to_string(static_cast<int>(level)) + ">"
                                : std::string("QorvServer: ");
  // A line break inside would start a new journal entry without its priority.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

void LogLine(LogLevel level, std::string_view text) {
  static const bool to_journal = IsJournalStream(STDERR_FILENO, std::getenv("JOURNAL_STREAM"));
  std::string line = LogLineText(level, text, to_journal) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace qorv::server
