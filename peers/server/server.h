// A server instance: the store, the notification port, the listening socket, an
// event loop that waits on every connection and a fixed pool of workers that run
// requests. A connection costs a socket and its buffers, not a thread; at most
// max_connections are served, and one more is answered with a refusal and closed.
// Create, then Run (blocks) or Start (background); Stop ends every connection and
// returns when all requests under way have finished.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "peers/server/event_loop.h"
#include "peers/server/listener.h"
#include "peers/server/notifier.h"
#include "peers/server/server_options.h"
#include "peers/server/slots.h"
#include "peers/server/store.h"
#include "peers/server/tls.h"
#include "peers/server/worker_pool.h"

namespace qorv::server {

class ServedConnection;

class Server {
 public:
  // Creates the data folder, opens the store, binds the port. Null with `error` set.
  static std::unique_ptr<Server> Create(const ServerOptions& options, std::string& error);
  ~Server();  // stops

  // Serves until Stop. Start runs the same loop on a background thread.
  void Run();
  void Start();
  void Stop();

  // The plain port (0 when only TLS is served) and the TLS port (0: none).
  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  // The TLS certificate's SHA-256 fingerprint ("" without TLS).
  std::string tls_fingerprint() const { return tls_ ? tls_->fingerprint() : ""; }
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
  // Number of worker threads (tests).
  size_t worker_count() const { return pool_.size(); }

 private:
  Server() = default;
  // Loop thread: serves or refuses a new socket (`tls`: it came to the TLS port).
  void Accepted(int fd, const TlsContext* tls);
  // Answers with the refusal text and closes soon after.
  void Refuse(int fd);
  void SweepRefused();
  void Ended(ServedConnection* connection);

  ServerOptions options_;
  EventLoop loop_;  // before everything that waits on it
  std::unique_ptr<Store> store_;
  Notifier notifier_;
  Slots slots_;
  WorkerPool pool_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<TlsContext> tls_;
  int tls_listen_fd_ = -1;
  int tls_port_ = 0;
  std::unique_ptr<Listener> tls_listener_;
  uint64_t next_session_ = 0;
  std::deque<std::pair<int, std::chrono::steady_clock::time_point>> refused_;  // closing soon
  std::unique_ptr<Alarm> refused_alarm_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::thread run_thread_;
  std::mutex mutex_;  // guards the member below
  std::condition_variable ended_;
  std::map<ServedConnection*, std::shared_ptr<ServedConnection>> connections_;
};

}  // namespace qorv::server
