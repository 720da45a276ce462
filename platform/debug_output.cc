/*
 * Writes debug text to stderr, or appends it to the file QORV_DEBUG_OUTPUT names; it does nothing
 * when that variable is unset or empty, or when the text is empty.
 */
#include "platform/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/paths.h"

namespace platform {

void DebugOutput(std::string_view text) {
  const char* target = std::getenv("QORV_DEBUG_OUTPUT");
  if (!target || !*target || text.empty()) return;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  int fd = 2;
  bool opened = false;
  if (std::string(target) != "stderr") {
    // The file is opened and closed on every call, so a failed open drops only that one text.
    fd = open(LocalPath(target).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    opened = true;
  }
  // One write per text, so lines of several processes do not interleave.
  ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  if (opened) close(fd);
}

}  // namespace platform
