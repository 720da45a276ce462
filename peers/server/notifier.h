// The notification port: clients ask for it with "nqrOpenNotificationPort" and then
// connect to it; every committed change is broadcast as one line ("user_created\t
// alice\n") to every notification connection. Only peers whose logged-in session
// asked for the port are accepted, one connection per request.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorv::server {

class Notifier {
 public:
  Notifier() = default;
  ~Notifier();  // stops
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Listens on an ephemeral port of `bind_address` and starts accepting. False with
  // `error` set when the socket cannot be set up.
  bool Start(const std::string& bind_address, std::string& error);
  void Stop();

  int port() const { return port_; }

  // Lets one connection from `peer_address` in (called for "nqrOpenNotificationPort").
  void Expect(const std::string& peer_address);

  // Sends `line` and a line feed to every notification connection; connections that
  // fail are dropped.
  void Broadcast(const std::string& line);

  // Number of open notification connections (tests).
  size_t connection_count();

 private:
  void AcceptLoop();

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread accept_thread_;
  std::mutex mutex_;                     // guards the three members below
  std::vector<int> clients_;             // open notification sockets
  std::map<std::string, int> expected_;  // peer address -> connections allowed
  bool stopping_ = false;
};

}  // namespace qorv::server
