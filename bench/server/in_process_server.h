// A QorvServer in the benchmark's own process, on an ephemeral loopback port, with its
// data in a fresh temp folder and the administrator "admin" / "secret". Any failure
// to set it up aborts the benchmark.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "peers/server/admins.h"
#include "peers/server/server.h"

namespace bench {

struct InProcessServer {
  // `adjust` may change the options (and prepare files in `dir`) before the start.
  explicit InProcessServer(
      const std::function<void(const std::string& dir, qorv::server::ServerOptions&)>& adjust = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    qorv::server::ServerOptions options;
    options.data_dir = dir + "/data";
    options.port = 0;
    options.bind_address = "127.0.0.1";
    if (adjust) adjust(dir, options);
    std::string error;
    server = qorv::server::Server::Create(options, error);
    if (!server || !qorv::server::SetAdmin(server->store(), "admin", "secret", error)) std::abort();
    server->Start();
  }
  ~InProcessServer() {
    server->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
  std::unique_ptr<qorv::server::Server> server;
};

}  // namespace bench
