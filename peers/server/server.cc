/*
 * Builds and runs one server instance. Create makes the data folder and store, binds the plain
 * and/or TLS listening sockets, starts the notifier and the worker pool, and posts each listener's
 * start onto the event loop. On the loop, Accepted either wraps each new socket in a
 * ServedConnection held in connections_ or, past max_connections, sends a refusal and keeps the
 * socket in a lingering queue that SweepRefused closes on an alarm. connections_ is shared with
 * other threads under mutex_; Ended erases an entry and wakes Stop, which waits for an empty map
 * before stopping the pool, the loop and the notifier.
 */
#include "peers/server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "peers/server/activities.h"
#include "peers/server/served_connection.h"
#include "transport/codec/frame.h"
#include "peers/server/message_log.h"

namespace qorv::server {
namespace {

// A refused connection stays open this long after its refusal, so that the client
// reads the text before the socket closes under it.
constexpr std::chrono::milliseconds kRefusalLinger{1000};
// Refused connections kept lingering at once; beyond that they are closed at once.
constexpr size_t kMostLingering = 64;

// A non-blocking socket listening on `address_text`:`port` (0: an ephemeral port),
// its port in `bound`. -1 with `error` set.
int Listen(const std::string& address_text, int port, int& bound, std::string& error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int on = 1;
  // SO_REUSEADDR lets a restarted server bind the port again while connections from its previous
  // run are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton returns 1 only for a numeric IPv4 address; no name lookup is done, so a host name
  // such as "localhost" lands here.
  if (inet_pton(AF_INET, address_text.c_str(), &address.sin_addr) != 1) {
    close(fd);
    error = "bad bind address " + address_text;
    return -1;
  }
  socklen_t length = sizeof(address);
  // getsockname reads back the port actually bound, which is how port 0 yields the ephemeral port
  // returned in `bound`; the || chain stops at the first failing call, so errno is that call's.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, SOMAXCONN) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The message is built before close so that close cannot change the errno it reports.
    error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  bound = ntohs(address.sin_port);
  return fd;
}

}  // namespace

std::unique_ptr<Server> Server::Create(const ServerOptions& options, std::string& error) {
  std::unique_ptr<Server> server(new Server());
  server->options_ = options;
  std::string& dir = server->options_.data_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) {
    error = "no data folder given";
    return nullptr;
  }
  std::error_code ec;
  // Whether creation worked is judged by the is_directory test below, not by `ec`.
  std::filesystem::create_directories(dir, ec);
  std::filesystem::create_directories(server->files_dir(), ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot create the data folder " + dir;
    return nullptr;
  }
  server->store_ = Store::Open(dir + "/QorvServer.db", error);
  if (!server->store_) return nullptr;
  Server* self = server.get();
  // Captures the raw pointer because the unique_ptr is handed to the caller on return.
  server->store_->SetEventSink(
      [self](const std::string& line) { self->notifier_.Broadcast(line); });

  // tls_port >= 0 turns TLS on (0: ephemeral); with TLS off the plain port must be on, otherwise
  // nothing would be served.
  if (options.tls_port >= 0) {
    server->tls_ = TlsContext::Load(options.tls_cert, options.tls_key, error);
    if (!server->tls_) return nullptr;
    server->tls_listen_fd_ = Listen(options.bind_address, options.tls_port, server->tls_port_, error);
    if (server->tls_listen_fd_ < 0) return nullptr;
  } else if (!options.plain) {
    error = "no port to serve: the plain port is off and no TLS port is given";
    return nullptr;
  }
  if (options.plain) {
    server->listen_fd_ = Listen(options.bind_address, options.port, server->port_, error);
    if (server->listen_fd_ < 0) return nullptr;
  }
  // Only now that the port is this server's: a second server that failed to start
  // must not end the first one's activities.
  EndInterruptedActivities(*server->store_);
  try {
    SetMessageLogRetention(*server->store_,
                           MessageLogRetention{options.log_max_entries, options.log_max_days});
  } catch (const StoreError& e) {
    error = std::string("cannot prune the message log: ") + e.what();
    return nullptr;
  }
  Notifier::Options notify;
  notify.bind_address = options.bind_address;
  notify.legacy = options.notify_legacy;
  notify.grant_time = std::chrono::milliseconds(options.notify_grant_ms);
  notify.tls = server->tls_.get();
  if (!server->notifier_.Start(server->loop_, notify, error)) return nullptr;
  // A workers value of 0 still asks for one thread.
  if (server->pool_.Start(options.workers > 0 ? options.workers : 1) == 0) {
    error = "cannot start any worker thread";
    return nullptr;
  }
  // The listeners start from posted tasks, so their Start runs on the loop thread once Run or
  // Start runs the loop.
  if (server->listen_fd_ >= 0) {
    server->listener_ = std::make_unique<Listener>(
        server->loop_, server->listen_fd_, [self](int client) { self->Accepted(client, nullptr); });
    server->loop_.Post([self] { self->listener_->Start(); });
  }
  if (server->tls_listen_fd_ >= 0) {
    server->tls_listener_ = std::make_unique<Listener>(
        server->loop_, server->tls_listen_fd_,
        [self](int client) { self->Accepted(client, self->tls_.get()); });
    server->loop_.Post([self] { self->tls_listener_->Start(); });
  }
  server->refused_alarm_ = std::make_unique<Alarm>(server->loop_);
  return server;
}

// Stop runs first so the listeners have stopped watching the sockets before they are closed.
Server::~Server() {
  Stop();
  if (listen_fd_ >= 0) close(listen_fd_);
  if (tls_listen_fd_ >= 0) close(tls_listen_fd_);
}

// running_ is set before the thread exists so that a Stop right after Start takes the path that
// ends connections and waits.
void Server::Start() {
  running_ = true;
  run_thread_ = std::thread([this] { Run(); });
}

void Server::Run() {
  running_ = true;
  // A Stop that has already begun keeps Run from entering the loop.
  if (!stopping_) loop_.Run();
}

void Server::Accepted(int fd, const TlsContext* tls) {
  if (stopping_) {
    close(fd);
    return;
  }
  // Stop and connection_count read connections_ from other threads, so even the loop takes the
  // lock here.
  size_t served;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    served = connections_.size();
  }
  // The refusal is a plain frame, which a TLS client could not read: it is cut off.
  if (served >= options_.max_connections) {
    if (tls == nullptr) return Refuse(fd);
    close(fd);
    return;
  }
  try {
    auto connection = std::make_shared<ServedConnection>(
        *this, loop_, pool_, fd, ++next_session_,
        [this](ServedConnection* ended) { Ended(ended); }, tls);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The map holds the owning shared_ptr keyed by the raw pointer Ended receives, so erasing
      // there drops the server's reference.
      connections_.emplace(connection.get(), connection);
    }
    connection->Start();
  } catch (const std::exception& e) {
    // The connection's own objects close the socket when they were made.
    std::fprintf(stderr, "QorvServer: cannot serve a connection: %s\n", e.what());
  }
}

void Server::Refuse(int fd) {
  std::string refusal = codec::EncodeFrame(
      "0~~Server busy: it serves at most " + std::to_string(options_.max_connections) +
      " connections; try again later");
  send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // Half-closing ends the stream after the text while the descriptor stays open for the linger
  // time.
  shutdown(fd, SHUT_WR);
  // At most 64 sockets linger; a refusal beyond that is closed right after its send.
  if (refused_.size() >= kMostLingering) {
    close(fd);
    return;
  }
  refused_.emplace_back(fd, std::chrono::steady_clock::now() + kRefusalLinger);
  // Only the first entry arms the sweep: each entry is due one second after it came, so entries
  // are due in queue order and the front's alarm covers the rest.
  if (refused_.size() == 1) SweepRefused();
}

void Server::SweepRefused() {
  auto now = std::chrono::steady_clock::now();
  while (!refused_.empty() && refused_.front().second <= now) {
    close(refused_.front().first);
    refused_.pop_front();
  }
  if (refused_.empty()) return;
  // For a front due in 300.4 ms, duration_cast truncates to 300 and the added 1 gives 301, so the
  // front is due when the sweep runs again.
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(refused_.front().second - now);
  refused_alarm_->Set(wait + std::chrono::milliseconds(1), [this] { SweepRefused(); });
}

void Server::Ended(ServedConnection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.erase(connection);
  ended_.notify_all();
}

void Server::Stop() {
  // A second Stop, such as the destructor's after an explicit Stop, only waits for the run thread,
  // and not when it is that thread, where join would never return.
  if (stopping_.exchange(true)) {
    if (run_thread_.joinable() && run_thread_.get_id() != std::this_thread::get_id()) {
      run_thread_.join();
    }
    return;
  }
  // When the loop never ran, no listener started and no connection exists, and a posted task would
  // never run.
  if (running_) {
    // Ends every connection from the loop, then waits until their sessions are gone.
    loop_.Post([this] {
      if (listener_) listener_->Stop();
      if (tls_listener_) tls_listener_->Stop();
      // The copy keeps its own references while Ended erases entries, and the lock is not held
      // across Shutdown.
      std::map<ServedConnection*, std::shared_ptr<ServedConnection>> connections;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        connections = connections_;
      }
      for (auto& [key, connection] : connections) connection->Shutdown();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    // The pool and loop are stopped only after this wait because each connection's end goes
    // through both.
    ended_.wait(lock, [this] { return connections_.empty(); });
  }
  pool_.Stop();
  loop_.Stop();
  if (run_thread_.joinable()) run_thread_.join();
  // The loop has stopped: what waited on it can go from this thread.
  if (listener_) listener_->Stop();
  if (tls_listener_) tls_listener_->Stop();
  refused_alarm_.reset();
  // Lingering refused sockets are closed now rather than at their due time.
  for (auto& [fd, due] : refused_) close(fd);
  refused_.clear();
  notifier_.Stop();
}

size_t Server::connection_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_.size();
}

}  // namespace qorv::server
