/*
 * Hands out one-time tokens for the notification port and lets in only connections that show one,
 * then writes every broadcast line to those connections. Start opens one or two ephemeral
 * listening sockets whose Listeners call Accepted on the loop thread. Accepted turns a socket into
 * a Client with a read watch and an alarm; ReadReady gathers the first line and trades it through
 * TakeGrant for a GrantEntry, and Admit records the socket in admitted_. clients_ is touched only
 * on the loop thread, while grants_ and admitted_ sit under mutex_ so Grant, SessionEnded and
 * Broadcast can run from any thread. Each Client's serial lets a close that was posted late
 * recognise that its socket number now belongs to another connection.
 */
#include "peers/server/notifier.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace qorv::server {
namespace {

using Clock = std::chrono::steady_clock;

// How long a connection may take to show its token (our transport sends it as soon
// as it is connected). With the legacy option a connection silent this long is
// taken for an older client's.
constexpr std::chrono::milliseconds kTokenWait{500};
// With the legacy option a client waits kTokenWait (500 ms) and then the remaining 1500 ms, so any
// connection is closed after 2000 ms at most.
constexpr std::chrono::milliseconds kLongestTokenWait{2000};
// A token line is 32 hexadecimal digits; anything much longer is not one.
constexpr size_t kLongestTokenLine = 128;
// Connections that have not shown a token yet; beyond this the oldest is closed, so
// that a flood of silent connections cannot keep the administrator's out.
constexpr size_t kMostWaiting = 64;
// Grants not yet used; the oldest goes first beyond this.
constexpr size_t kMostGrants = 1024;

// Reads four 32-bit words, each written as 8 hexadecimal digits with the lowest nibble first,
// which makes 32 digits. For example, word 0x1A gives "A1000000". The static mutex serialises
// Grant calls from different threads on the one shared device.
std::string NewToken() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard<std::mutex> lock(mutex);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) token += kDigits[word & 15];
  }
  return token;
}

// Handles IPv4 only. When getpeername fails the result is the empty string.
std::string PeerAddress(int fd) {
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  char text[INET_ADDRSTRLEN] = {};
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
  }
  return text;
}

}  // namespace

// Owned by clients_ through a unique_ptr, so its address stays fixed while the map changes; the
// lambdas below keep a reference to it. Members are destroyed in reverse order, so alarm and watch
// go before tls.
struct Notifier::Client {
  Client(EventLoop& loop, int socket, uint64_t number, const TlsContext* context)
      : fd(socket),
        serial(number),
        tls(context != nullptr ? std::make_unique<TlsStream>(*context, socket) : nullptr),
        watch(loop, socket),
        alarm(loop) {}
  int fd;
  uint64_t serial;
  // Read on the loop thread and written by Broadcast from any thread: every use of
  // it holds mutex_.
  std::unique_ptr<TlsStream> tls;
  std::string peer_address;
  // Once true, the client no longer counts toward kMostWaiting and its input is only read, never
  // parsed.
  bool admitted = false;
  std::string line;  // what came before the token line was complete
  FdWatch watch;
  Alarm alarm;
};

Notifier::Notifier() = default;

Notifier::~Notifier() {
  Stop();
}

namespace {

// A non-blocking socket listening on an ephemeral port of `bind_address` (every
// address when that is not one); -1 with `error` set.
int ListenEphemeral(const std::string& bind_address, int& port, std::string& error) {
  // The socket is non-blocking so that accepting on the loop thread never stalls it.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("notification socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose a port; getsockname below reads the chosen number back into
  // address.
  address.sin_port = 0;
  if (inet_pton(AF_INET, bind_address.c_str(), &address.sin_addr) != 1) {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  socklen_t length = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string("notification port: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

bool Notifier::Start(EventLoop& loop, const Options& options, std::string& error) {
  loop_ = &loop;
  options_ = options;
  listen_fd_ = ListenEphemeral(options.bind_address, port_, error);
  if (listen_fd_ < 0) return false;
  // Posting Start defers accepting until the loop runs the task, so Start may be called before the
  // loop is running.
  listener_ = std::make_unique<Listener>(loop, listen_fd_, [this](int fd) { Accepted(fd, false); });
  loop.Post([this] { listener_->Start(); });
  if (options.tls != nullptr) {
    tls_listen_fd_ = ListenEphemeral(options.bind_address, tls_port_, error);
    // On this failure the plain listener is already set up; the destructor's Stop closes it.
    if (tls_listen_fd_ < 0) return false;
    tls_listener_ =
        std::make_unique<Listener>(loop, tls_listen_fd_, [this](int fd) { Accepted(fd, true); });
    loop.Post([this] { tls_listener_->Start(); });
  }
  return true;
}

void Notifier::Stop() {
  if (listener_) {
    listener_->Stop();
    listener_.reset();
  }
  if (tls_listener_) {
    tls_listener_->Stop();
    tls_listener_.reset();
  }
  if (listen_fd_ >= 0) close(listen_fd_);
  if (tls_listen_fd_ >= 0) close(tls_listen_fd_);
  listen_fd_ = -1;
  tls_listen_fd_ = -1;
  std::lock_guard<std::mutex> lock(mutex_);
  admitted_.clear();
  grants_.clear();
  for (auto& [fd, client] : clients_) {
    // Destroying the Client removes its watch and alarm while the socket number is still open.
    client.reset();  // the watch goes before its socket
    close(fd);
  }
  clients_.clear();
}

std::string Notifier::Grant(uint64_t session, const std::string& peer_address) {
  std::string token = NewToken();
  Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // Expired grants are dropped first, so the cap counts only live ones. Grants are appended in
  // time order, so begin() is the oldest: with 1024 live grants a new one pushes out the first.
  std::erase_if(grants_, [now](const GrantEntry& grant) { return grant.expires <= now; });
  if (grants_.size() >= kMostGrants) grants_.erase(grants_.begin());
  grants_.push_back(GrantEntry{token, session, peer_address, now + options_.grant_time});
  return token;
}

bool Notifier::TakeGrant(const std::string& token, const std::string& peer_address,
                         GrantEntry& out) {
  Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // The search is in insertion order, so for an empty token it takes the oldest live grant from
  // that address. A non-empty token is matched on the token alone, whatever the address.
  auto it = std::find_if(grants_.begin(), grants_.end(), [&](const GrantEntry& grant) {
    if (grant.expires <= now) return false;
    return token.empty() ? grant.peer_address == peer_address : grant.token == token;
  });
  if (it == grants_.end()) return false;
  out = std::move(*it);
  grants_.erase(it);
  return true;
}

void Notifier::SessionEnded(uint64_t session) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Grants go at once even when the session has no admitted connection.
    std::erase_if(grants_, [session](const GrantEntry& grant) { return grant.session == session; });
    bool any = std::any_of(admitted_.begin(), admitted_.end(),
                           [session](const auto& entry) { return entry.second.session == session; });
    if (!any) return;
  }
  // clients_ belongs to the loop thread, so the closing is posted there. Matches are collected
  // first because CloseClient erases from clients_ and would invalidate the loop's iterator. The
  // lock is held per step only because CloseClient takes mutex_ itself.
  loop_->Post([this, session] {
    std::vector<std::pair<int, uint64_t>> ending;
    for (const auto& [fd, client] : clients_) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = admitted_.find(fd);
      if (it != admitted_.end() && it->second.session == session) {
        ending.emplace_back(fd, client->serial);
      }
    }
    for (auto [fd, serial] : ending) CloseClient(fd, serial);
  });
}

void Notifier::Accepted(int fd, bool tls) {
  bool asked;
  {
    Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    asked = std::any_of(grants_.begin(), grants_.end(),
                        [now](const GrantEntry& grant) { return grant.expires > now; });
  }
  // With no live grant anywhere, a connection is closed at accept and costs no Client.
  if (!asked) {  // nobody can be let in
    close(fd);
    return;
  }
  Client* oldest = nullptr;
  size_t waiting = 0;
  // Only unadmitted clients are counted. When 64 are already waiting, the one with the smallest
  // serial is closed before the 65th is added.
  for (const auto& [socket, client] : clients_) {
    if (client->admitted) continue;
    ++waiting;
    if (!oldest || client->serial < oldest->serial) oldest = client.get();
  }
  if (waiting >= kMostWaiting) CloseClient(oldest->fd, oldest->serial);
  // Serials start at 1 and only grow, so a smaller serial means an older connection.
  auto client = std::make_unique<Client>(*loop_, fd, ++next_serial_, tls ? options_.tls : nullptr);
  client->peer_address = PeerAddress(fd);
  Client& ref = *client;
  clients_[fd] = std::move(client);
  ref.watch.OnReadable([this, &ref] { ReadReady(ref); });
  if (options_.legacy) {
    ref.alarm.Set(kTokenWait, [this, &ref] { TokenlessWaitOver(ref); });
  } else {
    // The wait is capped by the grant time: with the default 10000 ms it is 2000 ms, and with a
    // 1000 ms grant time it is 1000 ms.
    ref.alarm.Set(std::min(kLongestTokenWait, options_.grant_time),
                  [this, &ref] { CloseClient(ref.fd, ref.serial); });
  }
}

void Notifier::ReadReady(Client& client) {
  char buffer[256];
  ssize_t n;
  if (client.tls) {
    TlsStream::Want want;
    {
      // The TLS stream is read under mutex_ because Broadcast may write to the same stream from
      // another thread.
      std::lock_guard<std::mutex> lock(mutex_);
      n = client.tls->Read(buffer, sizeof(buffer), want);
    }
    // -2 is a failed handshake or stream and is treated like end of stream. -1 means the stream
    // needs more input; it becomes EAGAIN, which keeps the connection open.
    if (n == -2) n = 0;  // a failed handshake or stream: gone as well
    if (n == -1) errno = EAGAIN;
  } else {
    n = recv(client.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
  }
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    return CloseClient(client.fd, client.serial);  // the client has gone
  }
  // Bytes that arrive after admission are dropped; reading them only shows when the peer closes.
  if (n > 0 && !client.admitted) {
    client.line.append(buffer, static_cast<size_t>(n));
    size_t end = client.line.find('\n');
    if (end != std::string::npos) {
      std::string token = client.line.substr(0, end);
      // Both "\n" and "\r\n" line ends are accepted.
      if (!token.empty() && token.back() == '\r') token.pop_back();
      GrantEntry grant;
      // An empty first line is refused even with the legacy option; a tokenless client is let in
      // only by TokenlessWaitOver, and only if it sent nothing at all.
      if (token.empty() || !TakeGrant(token, client.peer_address, grant)) {
        return CloseClient(client.fd, client.serial);
      }
      Admit(client, grant);
    } else if (client.line.size() > kLongestTokenLine) {
      return CloseClient(client.fd, client.serial);
    }
  }
  // Admitted clients send nothing that matters; reading on shows when they go.
  client.watch.OnReadable([this, &client] { ReadReady(client); });
}

void Notifier::TokenlessWaitOver(Client& client) {
  GrantEntry grant;
  // A client that has sent part of a line is taken for a token client and is not admitted by
  // address.
  if (client.line.empty() && TakeGrant("", client.peer_address, grant)) {
    return Admit(client, grant);
  }
  // This gives the remaining 1500 ms. A token line arriving in that time still admits the client
  // through ReadReady, and Admit cancels this alarm.
  client.alarm.Set(kLongestTokenWait - kTokenWait,
                   [this, &client] { CloseClient(client.fd, client.serial); });
}

void Notifier::Admit(Client& client, const GrantEntry& grant) {
  client.admitted = true;
  client.alarm.Cancel();
  client.line.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // The Receiver copies the stream pointer, so Broadcast can write without touching clients_.
  admitted_[client.fd] = Receiver{grant.session, client.serial, client.tls.get()};
}

void Notifier::CloseClient(int fd, uint64_t serial) {
  auto it = clients_.find(fd);
  // The socket may already be closed and its number reused for a newer connection. A mismatched
  // serial makes a stale posted close do nothing.
  if (it == clients_.end() || it->second->serial != serial) return;
  std::lock_guard<std::mutex> lock(mutex_);
  admitted_.erase(fd);
  // Erasing destroys the Client, with its watch and alarm, before close releases the socket
  // number.
  clients_.erase(it);  // the watch goes before its socket
  close(fd);
}

void Notifier::Broadcast(const std::string& line) {
  std::string data = line + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = admitted_.begin(); it != admitted_.end();) {
    // Non-blocking: a peer that stopped reading is dropped instead of stalling us.
    ssize_t n;
    if (it->second.tls != nullptr) {
      TlsStream::Want want;
      n = it->second.tls->Write(data.data(), data.size(), want);
    } else {
      n = send(it->first, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // A short write counts as a failure just like an error. The entry leaves admitted_ at once so
    // later broadcasts skip it, while the socket itself is closed on the loop thread.
    if (n != static_cast<ssize_t>(data.size())) {
      loop_->Post([this, fd = it->first, serial = it->second.serial] { CloseClient(fd, serial); });
      it = admitted_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t Notifier::connection_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return admitted_.size();
}

}  // namespace qorv::server
