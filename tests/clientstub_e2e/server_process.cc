/*
 * Runs the server binary as a child process. Start first runs it once with --add-admin and waits
 * for that run to exit. It then starts the server on port 0, bound to loopback, and takes the port
 * from the first line on its stdout. Spawn forks with stdout on a pipe, FirstLine polls that pipe
 * until a newline or a deadline, and WaitExit polls for exit and kills the child once the deadline
 * passes. Stop resets pid_ and port_, so Start can be called again on the same object.
 */
#include "tests/clientstub_e2e/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace clientstub_e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `args[0]` with stdout to a pipe; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, int& stdoutRead) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends from passing into the executed program; dup2 gives stdout its
  // own descriptor without that flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the parent's exit handlers in
    // the child.
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  stdoutRead = fds[0];
  return pid;
}

// The first line `fd` gives within `seconds` (or what came before the end).
std::string FirstLine(int fd, int seconds) {
  std::string out;
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  char buffer[512];
  while (out.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms poll rechecks the deadline about ten times a second.
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    // End of stream or a read error ends the wait with whatever text came.
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

int WaitExit(pid_t pid, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace

bool ServerProcess::Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
                          std::string& error) {
  // Stopping first keeps a second Start from leaving the earlier child running.
  Stop();
  int out = -1;
  pid_t admin =
      Spawn({QORV_SERVER_BINARY, "--data", dataDir, "--add-admin", "admin", "secret"}, out);
  if (admin < 0) {
    error = "cannot start " QORV_SERVER_BINARY;
    return false;
  }
  close(out);
  WaitExit(admin, 30);

  std::vector<std::string> args = {QORV_SERVER_BINARY, "--data",   dataDir, "--port", "0",
                                   "--bind",           "127.0.0.1"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = Spawn(args, out);
  if (pid_ < 0) {
    error = "cannot start " QORV_SERVER_BINARY;
    return false;
  }
  std::string line = FirstLine(out, 20);
  close(out);  // later output is not read
  const std::string marker = "listening on port ";
  size_t at = line.find(marker);
  if (at == std::string::npos) {
    error = "no port line from QorvServer: " + line;
    Stop();
    return false;
  }
  // Reads the digits that follow the marker. A line with no number there gives 0, and Start then
  // returns false.
  port_ = std::atoi(line.c_str() + at + marker.size());
  return port_ > 0;
}

void ServerProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  WaitExit(pid_, 10);
  pid_ = -1;
  port_ = 0;
}

}  // namespace clientstub_e2e
