/*
 * Gives message names numbers from a process-wide table and keeps a file-based list of listening
 * processes in WindowMessageFolder(). Registered names map to numbers starting at 0xC000 through a
 * vector under a mutex; names are only ever added, so a number stays bound to its name for the
 * process's life. A listener writes a file named by its pid holding its start ticks and "name
 * signal" lines, and updates it through UpdateFileLocked. A broadcast looks up the name, reads
 * every pid file, and checks that the pid still belongs to the process that wrote it by comparing
 * start ticks. It signals live listeners, deletes stale files, and appends one line to
 * broadcast.log.
 */
#include "platform/window_message.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/text_util.h"

namespace platform {
namespace {

constexpr unsigned kFirstMessage = 0xC000;
constexpr unsigned kLastMessage = 0xFFFF;

struct MessageTable {
  std::mutex mutex;
  // Entries are never removed or reordered, so index i always maps to number kFirstMessage + i.
  std::vector<std::string> names;  // names[i] has number kFirstMessage + i
};

MessageTable& Table() {
  static MessageTable table;
  return table;
}

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat);
// "" when the process does not exist.
std::string StartTicks(pid_t pid) {
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return "";
  size_t close = stat.rfind(')');  // the command name may hold blanks and parentheses
  if (close == std::string::npos) return "";
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first field after ')' is field 3, so counting starts at 3. The loop stops when it reads
  // field 22, or returns "" when the text runs out before that.
  for (int i = 3; i <= 22 && (fields >> field); ++i) {
    if (i == 22) return field;
  }
  return "";
}

bool IsProcessId(const char* name, pid_t& pid) {
  if (!*name) return false;
  char* end = nullptr;
  long value = std::strtol(name, &end, 10);
  // Rejects names with trailing text, zero and negatives, so entries such as "broadcast.log" and
  // "." are skipped.
  if (*end != '\0' || value <= 0) return false;
  pid = static_cast<pid_t>(value);
  return true;
}

struct Listener {
  std::string start;
  std::vector<std::pair<std::string, int>> messages;
};

Listener ParseListener(const std::string& text) {
  Listener listener;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    int signal = 0;
    // Blank lines are skipped, and a line whose second word is not an integer is dropped.
    if (!(words >> name)) continue;
    if (name == "start") {
      words >> listener.start;
    } else if (words >> signal) {
      listener.messages.emplace_back(name, signal);
    }
  }
  return listener;
}

std::string ListenerPath(pid_t pid) {
  return WindowMessageFolder() + "/" + std::to_string(pid);
}

}  // namespace

std::string WindowMessageFolder() {
  return Prefix() + "/windows";
}

unsigned RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  MessageTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (size_t i = 0; i < table.names.size(); ++i) {
    if (EqualsIgnoreCase(table.names[i], name)) return kFirstMessage + static_cast<unsigned>(i);
  }
  // There are 0x4000 numbers (0xC000 to 0xFFFF). Once the table holds 0x4000 names, a new name
  // gets 0.
  if (table.names.size() > kLastMessage - kFirstMessage) return 0;
  table.names.emplace_back(name);
  // The first name registered gets 0xC000, the second 0xC001, and so on.
  return kFirstMessage + static_cast<unsigned>(table.names.size() - 1);
}

std::string WindowMessageName(unsigned message) {
  MessageTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The lower bound is tested first so that the unsigned subtraction cannot wrap.
  if (message < kFirstMessage || message - kFirstMessage >= table.names.size()) return "";
  return table.names[message - kFirstMessage];
}

bool ListenForWindowMessage(std::string_view name, int signal) {
  // Names with whitespace are refused because the listener file separates name and signal with
  // blanks, and the signal must be a valid signal number.
  if (name.empty() || name.find_first_of(" \t\r\n") != std::string_view::npos || signal <= 0 ||
      signal >= NSIG) {
    return false;
  }
  // The caller's own start ticks go into the file so that broadcasters can later tell this process
  // apart from a later one that reuses its pid.
  std::string start = StartTicks(getpid());
  if (start.empty() || !CreateFolders(WindowMessageFolder())) return false;
  std::string path = ListenerPath(getpid());
  int rc =
      UpdateFileLocked(path, "", [&](const std::string& current, bool existed, std::string& next) {
        // Lines for other names are kept, and any line for this name, in any case, is dropped
        // before the new one is appended, so listening again changes the signal.
        Listener listener = existed ? ParseListener(current) : Listener{};
        // A file left by an earlier process with our id is replaced, not extended.
        if (listener.start != start) listener = Listener{};
        std::ostringstream out;
        out << "start " << start << "\n";
        for (const auto& [message, sig] : listener.messages) {
          if (!EqualsIgnoreCase(message, name)) out << message << " " << sig << "\n";
        }
        out << name << " " << signal << "\n";
        next = out.str();
        return true;
      });
  return rc == 0;
}

void StopListeningForWindowMessages() {
  // A missing file or a failed unlink is ignored.
  unlink(ListenerPath(getpid()).c_str());
}

int BroadcastWindowMessage(unsigned message) {
  std::string name = WindowMessageName(message);
  if (name.empty()) return -1;
  std::string folder = WindowMessageFolder();
  if (!CreateFolders(folder)) return -1;

  int reached = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir)) entries.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& entry : entries) {
      pid_t pid = 0;
      if (!IsProcessId(entry.c_str(), pid)) continue;
      std::string path = folder + "/" + entry;
      std::string text;
      if (!ReadWholeFile(path, text)) continue;
      Listener listener = ParseListener(text);
      if (listener.start.empty() || StartTicks(pid) != listener.start) {
        unlink(path.c_str());  // the listener has ended (or its id now names another process)
        continue;
      }
      for (const auto& [listened, signal] : listener.messages) {
        // Only the first line for the name whose kill succeeds counts, so reached counts processes
        // rather than signals.
        if (EqualsIgnoreCase(listened, name) && kill(pid, signal) == 0) {
          ++reached;
          break;
        }
      }
    }
  }

  std::string line = name + "\t" + std::to_string(getpid()) + "\t" + std::to_string(reached) + "\n";
  std::string log = folder + "/broadcast.log";
  // O_APPEND puts each broadcast's line at the end of the log in a single write, even with several
  // writers.
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  ssize_t written = write(fd, line.data(), line.size());
  close(fd);
  // A short or failed write returns -1, even though the signals have already been sent.
  return written == static_cast<ssize_t>(line.size()) ? reached : -1;
}

}  // namespace platform
