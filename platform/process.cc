/*
 * Starts, waits for and stops child processes, and splits Windows-style command lines. Spawn,
 * behind StartProcess, maps path-like program names through LocalPath and calls posix_spawn, or
 * posix_spawnp, which searches PATH. WaitProcess polls waitpid. It sleeps on a pidfd when one is
 * available and otherwise backs off. StartDetached double-forks and reports a failed start through
 * a close-on-exec pipe. Failures are stored with SetLastError as Windows error codes.
 */
#include "platform/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

// A program named with a folder (either separator) or a drive is a path; a bare
// name is searched on PATH.
bool LooksLikePath(std::string_view program) {
  return program.find_first_of("/\\") != std::string_view::npos ||
         (program.size() >= 2 && program[1] == ':');
}

pid_t Spawn(const std::vector<std::string>& argv, std::string_view workingFolder, bool newSession) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(kErrorInvalidParameter);
    return -1;
  }
  std::string program = LooksLikePath(argv[0]) ? LocalPath(argv[0]) : argv[0];
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // The other entries point into argv's strings and args[0] into program, so both must live until
  // the spawn call returns.
  args[0] = program.data();
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  std::string folder = workingFolder.empty() ? std::string() : LocalPath(workingFolder);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child starts with default signal handling and an empty mask.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  // Every signal goes back to its default, so signals this process ignores are not ignored in the
  // child.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = -1;
  int err = LooksLikePath(argv[0])
                ? posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ)
                : posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    SetLastError(ErrorFromErrno(err));
    return -1;
  }
  return pid;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by signal gives 128 plus the signal number: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      // Example: a\\"b c" gives one argument a\b c. The two backslashes give one backslash, and
      // the quote groups the blank.
      if (c == '\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          // 2n backslashes and a quote: n backslashes and a grouping quote;
          // 2n+1: n backslashes and a literal quote.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            continue;
          }
        } else {
          arg.append(slashes, '\\');
        }
        // Steps back so the loop's ++i lands on the first character after the backslashes, which
        // is the quote when it groups.
        --i;
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      // An unquoted blank ends the argument; "" alone still yields an empty argument.
      if (!quoted && (c == ' ' || c == '\t')) break;
      arg += c;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

pid_t StartProcess(const std::vector<std::string>& argv, std::string_view workingFolder) {
  return Spawn(argv, workingFolder, false);
}

WaitResult WaitProcess(pid_t pid, int timeoutMs, int* exitCode) {
  if (pid <= 0) return WaitResult::kFailed;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // If pidfd_open fails, pidfd is negative and the loop sleeps instead.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  auto sleepMs = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    pid_t r = RetryOnEintr(
        [&] { return waitpid(pid, &status, timeoutMs < 0 && pidfd < 0 ? 0 : WNOHANG); });
    if (r == pid) {
      if (pidfd >= 0) close(pidfd);
      if (exitCode) *exitCode = ExitCodeOf(status);
      return WaitResult::kExited;
    }
    if (r < 0) {
      if (pidfd >= 0) close(pidfd);
      SetLastError(ErrorFromErrno(errno));
      return WaitResult::kFailed;
    }
    int leftMs = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        if (pidfd >= 0) close(pidfd);
        SetLastError(kErrorTimeout);
        return WaitResult::kTimedOut;
      }
      leftMs = static_cast<int>(left.count());
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      // The pidfd becomes readable when the child exits; poll wakes then or at the deadline (never
      // when leftMs is -1), and waitpid checks again.
      poll(&p, 1, leftMs);
    } else {
      // No pidfd (old kernel): poll with short, growing sleeps.
      auto nap = leftMs >= 0 ? std::min(sleepMs, std::chrono::milliseconds(leftMs)) : sleepMs;
      std::this_thread::sleep_for(nap);
      // Sleeps grow 1, 2, 4, 8, 16, 32 ms, then stay at 50.
      sleepMs = std::min(sleepMs * 2, std::chrono::milliseconds(50));
    }
  }
}

bool StartDetached(const std::vector<std::string>& argv, std::string_view workingFolder) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  // Everything the grandchild needs is prepared here: after fork only
  // async-signal-safe calls are made.
  bool isPath = LooksLikePath(argv[0]);
  std::string program = isPath ? LocalPath(argv[0]) : argv[0];
  std::string folder = workingFolder.empty() ? std::string() : LocalPath(workingFolder);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args[0] = program.data();
  args.push_back(nullptr);

  // The grandchild reports a failed start through this pipe; a successful exec
  // closes it.
  int report[2];
  // O_CLOEXEC makes a successful exec close the write end, so the parent's read sees end of file.
  if (pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // Double fork: the middle process exits at once, so the program is adopted by
  // init and never lingers as our zombie; setsid detaches it from our terminal.
  pid_t middle = fork();
  if (middle < 0) {
    SetLastError(ErrorFromErrno(errno));
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (middle == 0) {
    close(report[0]);
    setsid();
    pid_t grandchild = fork();
    // The middle process exits 0 after forking, or 1 if the fork failed; the parent reads that
    // status.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // Resets every signal, including ignored ones that exec would keep ignored.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    int err = 0;
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      err = errno;
    } else {
      if (isPath) {
        execv(program.c_str(), args.data());
      } else {
        execvp(program.c_str(), args.data());
      }
      err = errno;
    }
    // Sends the errno of the failed chdir or exec; a full read in the parent means failure.
    ssize_t written = write(report[1], &err, sizeof err);
    (void)written;
    _exit(127);
  }
  // The parent's own write end must be closed, or the read below could never see end of file.
  close(report[1]);
  int status = 0;
  RetryOnEintr([&] { return waitpid(middle, &status, 0); });
  int err = 0;
  // Blocks until the grandchild execs or writes an error; the middle process's copy closed when it
  // exited.
  ssize_t n = RetryOnEintr([&] { return read(report[0], &err, sizeof err); });
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    SetLastError(ErrorFromErrno(err));
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    SetLastError(kErrorNotEnoughMemory);  // the second fork failed
    return false;
  }
  return true;
}

bool TerminateProcess(pid_t pid) {
  // Only sends SIGTERM; true means the signal was delivered, not that the process ended.
  return pid > 0 && kill(pid, SIGTERM) == 0;
}

}  // namespace platform
