// The notification port: a logged-in session asks for it with
// "nqrOpenNotificationPort" and gets the port and a one-time token; its client then
// connects and sends the token as its first line. Only a connection with a token
// granted within the grant time (10 s) is let in, and it belongs to the session that
// asked: it is closed when that session ends. Connections that bring no valid token
// within two seconds are closed and take nothing from anyone. With `legacy`, a client that sends no
// token (older transports) is let in instead when it comes from the asking address,
// once per grant, within the grant time.
//
// With a TLS context a second notification port takes TLS connections, for the
// sessions that came over TLS; the token and the lines inside are the same.
//
// Every committed change is broadcast as one line ("user_created\talice\n") to every
// admitted connection. Connections whose client has gone are closed as soon as the
// loop sees the end of their stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peers/server/event_loop.h"
#include "peers/server/listener.h"
#include "peers/server/tls.h"

namespace qorv::server {

class Notifier {
 public:
  struct Options {
    std::string bind_address = "127.0.0.1";
    bool legacy = false;  // admit tokenless connections as described above
    std::chrono::milliseconds grant_time{10000};
    const TlsContext* tls = nullptr;  // also listen for TLS (outlives the notifier)
  };

  Notifier();
  ~Notifier();  // stops
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Listens on an ephemeral port and accepts on `loop` (once it runs). False with
  // `error` set when the socket cannot be set up.
  bool Start(EventLoop& loop, const Options& options, std::string& error);
  // Closes everything. Call on the loop's thread or once the loop has stopped.
  void Stop();

  int port() const { return port_; }
  int tls_port() const { return tls_port_; }  // 0 without TLS

  // Lets one connection in for `session` (asked from `peer_address`) within the
  // grant time; returns the token its client must send as its first line.
  std::string Grant(uint64_t session, const std::string& peer_address);
  // Closes the session's connections and drops its grants. Any thread.
  void SessionEnded(uint64_t session);

  // Sends `line` and a line feed to every admitted connection; a connection that
  // cannot take it at once is closed. Any thread.
  void Broadcast(const std::string& line);

  // Number of admitted notification connections (tests).
  size_t connection_count();

 private:
  struct Client;
  struct GrantEntry {
    std::string token;
    uint64_t session;
    std::string peer_address;
    std::chrono::steady_clock::time_point expires;
  };

  void Accepted(int fd, bool tls);
  void ReadReady(Client& client);
  void TokenlessWaitOver(Client& client);
  void Admit(Client& client, const GrantEntry& grant);
  // Loop thread. `serial` guards against a socket number already given to another.
  void CloseClient(int fd, uint64_t serial);
  // The live grant with `token` (or, for "", the oldest from `peer_address`), taken
  // out of the list; false when there is none.
  bool TakeGrant(const std::string& token, const std::string& peer_address, GrantEntry& out);

  EventLoop* loop_ = nullptr;
  Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::unique_ptr<Listener> listener_;
  int tls_listen_fd_ = -1;
  int tls_port_ = 0;
  std::unique_ptr<Listener> tls_listener_;
  uint64_t next_serial_ = 0;
  std::map<int, std::unique_ptr<Client>> clients_;  // by socket; loop thread
  std::mutex mutex_;                                 // guards the members below
  std::vector<GrantEntry> grants_;
  struct Receiver {
    uint64_t session;
    uint64_t serial;
    TlsStream* tls;  // the client's, when it came over TLS; used under mutex_
  };
  std::map<int, Receiver> admitted_;  // by socket: the broadcast's receivers
};

}  // namespace qorv::server
