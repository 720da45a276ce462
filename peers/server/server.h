// A server instance: the store, the notification port, the listening socket and one
// thread per client connection. Create, then Run (blocks) or Start (background);
// Stop ends every connection and returns when all threads have finished.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "peers/server/notifier.h"
#include "peers/server/server_options.h"
#include "peers/server/slots.h"
#include "peers/server/store.h"

namespace qorv::server {

class Connection;

class Server {
 public:
  // Creates the data folder, opens the store, binds the port. Null with `error` set.
  static std::unique_ptr<Server> Create(const ServerOptions& options, std::string& error);
  ~Server();  // stops

  // Serves until Stop. Start runs the same loop on a background thread.
  void Run();
  void Start();
  void Stop();

  int port() const { return port_; }
  const ServerOptions& options() const { return options_; }
  Store& store() { return *store_; }
  Notifier& notifier() { return notifier_; }

  // The data folder (no trailing '/'), and the folder uploaded and downloaded files
  // live in (<data>/Files).
  const std::string& data_dir() const { return options_.data_dir; }
  std::string files_dir() const { return options_.data_dir + "/Files"; }

  // The server's trace switch ("nqrGetTracing"/"nqrSetTracing"): when on, each
  // request's function name is written to stderr.
  std::atomic<bool> tracing{false};

  // Server-wide state of any family (deployment jobs, monitor cursors...).
  template <typename T>
  T& Slot() {
    return slots_.Get<T>();
  }

  // Number of client connections being served (tests).
  size_t connection_count();

 private:
  Server() = default;
  void Serve(std::shared_ptr<Connection> connection);

  ServerOptions options_;
  std::unique_ptr<Store> store_;
  Notifier notifier_;
  Slots slots_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread run_thread_;
  std::mutex mutex_;  // guards the three members below
  std::set<std::shared_ptr<Connection>> connections_;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread::id> finished_;  // threads to join (they are ending)
};

}  // namespace qorv::server
