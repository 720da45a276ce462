#include "peers/server/notifier.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace qorv::server {

Notifier::~Notifier() {
  Stop();
}

bool Notifier::Start(const std::string& bind_address, std::string& error) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    error = std::string("notification socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  if (inet_pton(AF_INET, bind_address.c_str(), &address.sin_addr) != 1) {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  socklen_t length = sizeof(address);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, 64) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string("notification port: ") + std::strerror(errno);
    close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  port_ = ntohs(address.sin_port);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void Notifier::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && listen_fd_ < 0) return;
    stopping_ = true;
  }
  if (listen_fd_ >= 0) shutdown(listen_fd_, SHUT_RDWR);
  if (accept_thread_.joinable()) accept_thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : clients_) close(fd);
  clients_.clear();
}

void Notifier::AcceptLoop() {
  for (;;) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    int ready = poll(&waiting, 1, 200);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    if (ready <= 0) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = expected_.find(text);
    if (it == expected_.end() || it->second <= 0) {
      close(fd);  // nobody logged in from there asked for the port
      continue;
    }
    if (--it->second == 0) expected_.erase(it);
    clients_.push_back(fd);
  }
}

void Notifier::Expect(const std::string& peer_address) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++expected_[peer_address];
}

void Notifier::Broadcast(const std::string& line) {
  std::string data = line + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    // Non-blocking: a peer that stopped reading is dropped instead of stalling us.
    ssize_t n = send(*it, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n != static_cast<ssize_t>(data.size())) {
      close(*it);
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t Notifier::connection_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.size();
}

}  // namespace qorv::server
