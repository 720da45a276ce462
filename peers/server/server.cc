#include "peers/server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "peers/server/activities.h"
#include "peers/server/connection.h"
#include "peers/server/request.h"
#include "peers/server/session.h"

namespace qorv::server {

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
  std::filesystem::create_directories(dir, ec);
  std::filesystem::create_directories(server->files_dir(), ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot create the data folder " + dir;
    return nullptr;
  }
  server->store_ = Store::Open(dir + "/QorvServer.db", error);
  if (!server->store_) return nullptr;
  Server* self = server.get();
  server->store_->SetEventSink(
      [self](const std::string& line) { self->notifier_.Broadcast(line); });

  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(options.port));
  if (inet_pton(AF_INET, options.bind_address.c_str(), &address.sin_addr) != 1) {
    close(fd);
    error = "bad bind address " + options.bind_address;
    return nullptr;
  }
  socklen_t length = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 128) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = "cannot listen on port " + std::to_string(options.port) + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  server->listen_fd_ = fd;
  server->port_ = ntohs(address.sin_port);
  // Only now that the port is this server's: a second server that failed to start
  // must not end the first one's activities.
  EndInterruptedActivities(*server->store_);
  if (!server->notifier_.Start(options.bind_address, error)) return nullptr;
  return server;
}

Server::~Server() {
  Stop();
  if (listen_fd_ >= 0) close(listen_fd_);
}

void Server::Start() {
  run_thread_ = std::thread([this] { Run(); });
}

void Server::Run() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (poll(&waiting, 1, 1000) <= 0) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto connection = std::make_shared<Connection>(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread::id id : finished_) {
      auto it = threads_.find(id);
      if (it != threads_.end()) {
        it->second.join();
        threads_.erase(it);
      }
    }
    finished_.clear();
    if (stopping_) break;
    connections_.insert(connection);
    std::thread thread([this, connection] { Serve(connection); });
    std::thread::id id = thread.get_id();
    threads_.emplace(id, std::move(thread));
  }
}

void Server::Serve(std::shared_ptr<Connection> connection) {
  {
    Session session(*this, *connection);
    ServeSession(session);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.erase(connection);
  finished_.push_back(std::this_thread::get_id());
}

void Server::Stop() {
  if (stopping_.exchange(true)) {
    if (run_thread_.joinable()) run_thread_.join();
    return;
  }
  // Wakes the accept loop at once (poll reports the listening socket as shut down).
  if (listen_fd_ >= 0) shutdown(listen_fd_, SHUT_RDWR);
  if (run_thread_.joinable()) run_thread_.join();
  std::map<std::thread::id, std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& connection : connections_) connection->Shutdown();
    threads.swap(threads_);
    finished_.clear();
  }
  for (auto& [id, thread] : threads) thread.join();
  notifier_.Stop();
}

size_t Server::connection_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_.size();
}

}  // namespace qorv::server
