// QorvServer as a process for the client stub's end-to-end tests: its own data folder,
// an administrator "admin"/"secret", an ephemeral loopback port, stopped with SIGTERM.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace clientstub_e2e {

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Adds the administrator (first start only), starts the server with `extraArgs` and
  // reads its port from the first output line. False with `error` on failure.
  bool Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
             std::string& error);
  // SIGTERM and wait (at most 10 s, then SIGKILL). Nothing when not running.
  void Stop();

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace clientstub_e2e
