// A QorvServer process for the stub's end-to-end tests: its own data folder, an
// administrator "admin"/"secret", an ephemeral loopback port.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace serverstub_e2e {

class ServerProcess {
 public:
  ServerProcess() = default;
  // Stops the server (SIGTERM) and waits for it.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Adds the administrator and starts the server on 127.0.0.1 with `extraArgs`. False,
  // with `error` set, when it does not report its port within 20 seconds.
  bool Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
             std::string& error);

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace serverstub_e2e
