/*
 * Starts and stops a QorvServer binary as a child process for end-to-end tests. Start first runs
 * the binary once with --add-admin and waits for it to exit. It then spawns the real server on an
 * ephemeral loopback port and reads the port number from the first line the server prints on
 * standard output. The child's pid is kept so the destructor can end it with SIGTERM and reap it.
 */
#include "tests/serverstub_e2e/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace serverstub_e2e {
namespace {

using Clock = std::chrono::steady_clock;

// With QORV_BUILD_DIR=/b the result is "/b/bin/QorvServer"; without it the path is relative to the
// current directory.
std::string ServerBinary() {
  const char* build = std::getenv("QORV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/bin/QorvServer";
}

// Starts the server with its standard output on a pipe; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, int& out) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the exec'd server; the dup2 copy on STDOUT_FILENO does
  // not carry the flag, so only standard output stays open in the child.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const std::string binary = ServerBinary();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  out = fds[0];
  return pid;
}

// Reads until a line break or end of file, at most until `deadline`.
std::string ReadLine(int fd, Clock::time_point deadline) {
  std::string line;
  char buffer[512];
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll loops back, and the deadline check above ends the wait.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    // Zero is end of file, when the child closed its output; the text read so far is returned,
    // possibly without a line break.
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

// Runs the server to completion (an --add-admin run); its exit code, -1 on failure.
int RunToEnd(const std::vector<std::string>& args) {
  int out = -1;
  pid_t pid = Spawn(args, out);
  if (pid < 0) return -1;
  // Drains the output so the child never blocks on a full pipe. Each line gets a fresh 30-second
  // deadline, and an empty read means end of file or silence.
  while (!ReadLine(out, Clock::now() + std::chrono::seconds(30)).empty()) {
  }
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1, the same as a spawn failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServerProcess::~ServerProcess() {
  // A process that was never spawned has pid_ -1, so nothing is signalled. waitpid blocks until
  // the server has exited.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool ServerProcess::Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
                          std::string& error) {
  if (RunToEnd({"--data", dataDir, "--add-admin", "admin", "secret"}) != 0) {
    error = "--add-admin failed";
    return false;
  }
  std::vector<std::string> args = {"--data", dataDir, "--port", "0", "--bind", "127.0.0.1"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  int out = -1;
  // pid_ is stored before the port line is checked, so a server that prints no usable line is
  // still stopped by the destructor.
  pid_ = Spawn(args, out);
  if (pid_ < 0) {
    error = "cannot start " + ServerBinary();
    return false;
  }
  std::string line = ReadLine(out, Clock::now() + std::chrono::seconds(20));
  close(out);  // later output is not read
  const std::string marker = "listening on port ";
  size_t at = line.find(marker);
  if (at == std::string::npos) {
    error = "no port line from QorvServer: " + line;
    return false;
  }
  // atoi stops at the first non-digit, so "listening on port 41235\n" gives 41235.
  port_ = std::atoi(line.c_str() + at + marker.size());
  return port_ > 0;
}

}  // namespace serverstub_e2e
