// Running QorvServer and QorvServerCLI as processes, and reading the server's store,
// for the command-line program's end-to-end tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cli_e2e {

// <build>/bin/<name>, from QORV_BUILD_DIR.
std::string BinaryPath(const std::string& name);

struct ProcessResult {
  int exitCode = -1;
  std::string out;  // standard output
};

// Runs `binary` with `args` in `folder`, with this process's environment, and waits
// (at most `timeoutMs`, then it is killed and the result is -1).
ProcessResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& folder, int timeoutMs = 60000);

// A QorvServer on an ephemeral loopback port with its own data folder and an
// administrator "admin"/"secret".
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Adds the administrator, starts the server with `extraArgs` (listening on 127.0.0.1
  // unless `loopbackOnly` is false) and reads its port. False with `error` set when it
  // does not come up.
  bool Start(const std::string& dataDir, const std::vector<std::string>& extraArgs,
             std::string& error, bool loopbackOnly = true);

  int port() const { return port_; }
  std::string database() const { return dataDir_ + "/QorvServer.db"; }
  const std::string& dataDir() const { return dataDir_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dataDir_;
};

// Rows of a read-only query on the server's SQLite file, every value as text ("" for
// NULL). An error becomes one row holding "error: <text>".
std::vector<std::vector<std::string>> Query(const std::string& database, const std::string& sql);

// The single value of a query, "" when there is no row.
std::string QueryValue(const std::string& database, const std::string& sql);

}  // namespace cli_e2e
