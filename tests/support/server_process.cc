#include "tests/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace qorv_test {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `binary` with its standard output on a pipe; -1 on failure.
pid_t Spawn(const std::string& binary, const std::vector<std::string>& args,
            const std::string& folder, int& stdoutRead) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A test that crashes must not leave its server running: the server would keep
    // the test's output pipe open, and the test runner would wait for it until its
    // timeout.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(125);
    dup2(fds[1], STDOUT_FILENO);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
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
  stdoutRead = fds[0];
  return pid;
}

// Reads from `fd` until end of file, or until `stopAtLine` and a line break arrived,
// or the deadline passed. True unless the deadline passed.
bool ReadUntil(int fd, std::string& out, Clock::time_point deadline, bool stopAtLine) {
  char buffer[4096];
  for (;;) {
    if (stopAtLine && out.find('\n') != std::string::npos) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// Waits for `pid` at most `seconds`, then kills it.
void Reap(pid_t pid, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace

std::string BinaryPath(const std::string& name) {
  const char* build = std::getenv("QORV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/bin/" + name;
}

ProcessResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& folder, int timeoutMs) {
  ProcessResult result;
  int out = -1;
  const pid_t pid = Spawn(binary, args, folder, out);
  if (pid < 0) return result;
  const bool finished =
      ReadUntil(out, result.out, Clock::now() + std::chrono::milliseconds(timeoutMs), false);
  close(out);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (finished && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

bool ServerProcess::Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
                          std::string& error, bool loopbackOnly) {
  Stop();
  dataDir_ = dataDir;
  const std::string server = BinaryPath("QorvServer");
  const ProcessResult admin =
      RunProcess(server, {"--data", dataDir, "--add-admin", adminName_, adminPassword_});
  if (admin.exitCode != 0) {
    error = "--add-admin failed: " + admin.out;
    return false;
  }
  std::vector<std::string> args = {"--data", dataDir, "--port", "0"};
  args.insert(args.end(), {"--bind", loopbackOnly ? "127.0.0.1" : "0.0.0.0"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  int out = -1;
  pid_ = Spawn(server, args, "", out);
  if (pid_ < 0) {
    error = "cannot start " + server;
    return false;
  }
  std::string line;
  ReadUntil(out, line, Clock::now() + std::chrono::seconds(20), true);
  close(out);  // the server ignores SIGPIPE; later output is not ours
  const std::string marker = "listening on port ";
  const size_t at = line.find(marker);
  if (at == std::string::npos) {
    error = "no port line from QorvServer: " + line;
    Stop();
    return false;
  }
  port_ = std::atoi(line.c_str() + at + marker.size());
  const std::string tlsMarker = " TLS port ";
  const size_t tlsAt = line.find(tlsMarker);
  tlsPort_ = tlsAt == std::string::npos ? 0 : std::atoi(line.c_str() + tlsAt + tlsMarker.size());
  return port_ > 0;
}

void ServerProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  Reap(pid_, 10);
  pid_ = -1;
  port_ = 0;
  tlsPort_ = 0;
}

}  // namespace qorv_test
