// Programs of this system run as processes by end-to-end tests: any built program
// with its output captured, and QorvServer on an ephemeral loopback port.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace qorv_test {

// <build>/bin/<name>, the build folder taken from QORV_BUILD_DIR (set by CTest).
std::string BinaryPath(const std::string& name);

struct ProcessResult {
  int exitCode = -1;  // -1 when it could not start, was killed or ran out of time
  std::string out;    // standard output
};

// Runs `binary` with `args` in `folder` (this folder when empty), with this process's
// environment, and waits at most `timeoutMs` (then it is killed).
ProcessResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& folder = "", int timeoutMs = 60000);

// A QorvServer with its own data folder, an administrator ("admin"/"secret" unless
// UseAdmin says otherwise) and an ephemeral port. Stopped with SIGTERM when destroyed.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Stops a running server, adds the administrator, starts the server with
  // `extraArgs` (on 127.0.0.1, or every interface when `loopbackOnly` is false) and
  // reads its port from its first output line. False, with `error` set, when it does
  // not come up in 20 s.
  bool Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
             std::string& error, bool loopbackOnly = true);

  // The administrator the next Start adds in place of "admin"/"secret".
  void UseAdmin(std::string name, std::string password) {
    adminName_ = std::move(name);
    adminPassword_ = std::move(password);
  }

  // SIGTERM, then waits (at most 10 s, then SIGKILL). Nothing when not running.
  void Stop();

  int port() const { return port_; }
  // The TLS port the first line names (started with --tls-port), else 0.
  int tlsPort() const { return tlsPort_; }
  const std::string& dataDir() const { return dataDir_; }
  std::string database() const { return dataDir_ + "/QorvServer.db"; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int tlsPort_ = 0;
  std::string dataDir_;
  std::string adminName_ = "admin";
  std::string adminPassword_ = "secret";
};

}  // namespace qorv_test
