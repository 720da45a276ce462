#include "trace/trace_state.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/debug_output.h"
#include "platform/fd.h"
#include "platform/paths.h"

namespace nqtrace {}  // namespace nqtrace

constinit std::atomic<int> nqtraceSwitch{0};

namespace nqtrace {

namespace {

// Constant-initialised: ready before any constructor of the process runs, and
// nothing to destroy when the library unloads (no file stays open between lines).
struct TraceFileState {
  std::mutex lock;
  char name[kMaxTraceFileName + 1] = "";  // empty: the default file
  bool fileEnabled = true;                // false once the default file failed
  long long sizeLimit = kDefaultSizeLimit;
};
constinit TraceFileState gState;

void SetNameLocked(const char* text) {
  snprintf(gState.name, sizeof gState.name, "%s", text);
}

bool IsDefaultName(const char* name) {
  return strcasecmp(name, kDefaultTraceFile) == 0;
}

int OpenForAppend(const char* name) {
  std::string local = platform::LocalPath(name);
  // Missing folders are created from the root down. That includes the folder a drive
  // root maps to, which a fresh prefix does not have. A failure is left to the open.
  std::string folder = platform::DirName(local);
  if (!folder.empty()) platform::CreateFolders(folder);
  // O_APPEND: every write lands at the end even when another process appended since.
  return open(local.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

// Opens the trace file, falling back to the default file and then to the temporary
// folder; switches tracing off when nothing can be opened. -1 without a file.
int OpenTraceFileLocked() {
  if (!gState.fileEnabled) return -1;
  if (gState.name[0] == '\0') SetNameLocked(kDefaultTraceFile);
  int fd = OpenForAppend(gState.name);
  if (fd >= 0) return fd;
  if (IsDefaultName(gState.name)) {
    gState.fileEnabled = false;  // lines still reach the debug output
    return -1;
  }
  SetNameLocked(kDefaultTraceFile);
  fd = OpenForAppend(gState.name);
  if (fd >= 0) return fd;
  gState.fileEnabled = false;
  std::string lastResort = platform::TempFolder() + kLastResortFileName;
  SetNameLocked(lastResort.c_str());
  fd = OpenForAppend(gState.name);
  if (fd >= 0) {
    // Every further line goes to the last-resort file too, not only this one.
    gState.fileEnabled = true;
    return fd;
  }
  nqtraceSwitch.store(0, std::memory_order_relaxed);
  return -1;
}

// Past the size limit the file is closed off with three lines and renamed to
// "<name>.bak" (replacing an older one); the next line starts a new file.
void CheckSizeLocked(int fd) {
  if (gState.sizeLimit <= 0) return;
  off_t position = lseek(fd, 0, SEEK_CUR);
  if (position <= gState.sizeLimit) return;
  // Processes sharing the file take turns here; one that finds the name already on
  // a newer file (another process rotated it) leaves both files alone.
  flock(fd, LOCK_EX);  // released by the close
  std::string local = platform::LocalPath(gState.name);
  struct stat opened {
  }, named{};
  if (fstat(fd, &opened) != 0 || stat(local.c_str(), &named) != 0 ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    return;
  }
  char closing[kMaxTraceFileName + 256];
  int n = snprintf(closing, sizeof closing,
                   "ftell: %lld\n"
                   "%.79s\n"
                   "NOTE: MAX FILE SIZE(%lld Byte) EXCEEDED: NOW WRITING TO %s\n",
                   static_cast<long long>(position),
                   "----------------------------------------"
                   "---------------------------------------",
                   gState.sizeLimit, gState.name);
  if (n > 0) platform::WriteAll(fd, closing, std::min(static_cast<size_t>(n), sizeof closing - 1));
  std::string backup = local + ".bak";
  rename(local.c_str(), backup.c_str());
}

}  // namespace

void SetTraceSwitch(int on) {
  if (on == 0) SetTraceFile(nullptr);
  nqtraceSwitch.store(on, std::memory_order_relaxed);
}

int SetTraceFile(const char* path) {
  std::lock_guard<std::mutex> guard(gState.lock);
  gState.fileEnabled = true;
  if (path == nullptr) {
    gState.name[0] = '\0';
    return 0;
  }
  SetNameLocked(path);
  return 1;
}

void SetSizeLimit(long long bytes) {
  std::lock_guard<std::mutex> guard(gState.lock);
  gState.sizeLimit = bytes > 0 ? bytes : 0;
}

void WriteLine(const char* format, va_list args) {
  std::lock_guard<std::mutex> guard(gState.lock);
  platform::UniqueFd file(OpenTraceFileLocked());  // closed when the line is done
  if (!TraceOn()) return;
  char line[kMaxLine + 1];
  size_t n = BuildLine(line, format, args);
  platform::DebugOutput(std::string_view(line, n));
  if (file.ok()) {
    platform::WriteAll(file.get(), line, n);
    CheckSizeLocked(file.get());
  }
}

void WriteLinef(const char* format, ...) {
  if (!TraceOn()) return;
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

}  // namespace nqtrace
