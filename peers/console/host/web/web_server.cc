/*
 * Runs an HTTP and WebSocket server on the configured address, with one background thread driving
 * an io_context. Each accepted connection becomes an HttpSession that checks Host, Origin and the
 * token cookie, serves the application's static files itself, and hands token-prefixed pane and
 * open paths, icons and the audit CSV to the http handler. An upgrade on /ws becomes a WsSession
 * whose messages go to the message handler with a reply callback. Handlers may answer from other
 * threads, so responses and sends are posted back onto the socket's executor, and Broadcast
 * reaches every live session through weak pointers kept under the mutex.
 */
#include "peers/console/host/web/web_server.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/file_util.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// The cookie that holds the token once the first visit has traded it out of the URL.
constexpr const char* kCookie = "ostrel_token";
// Larger WebSocket messages make the read fail, which ends that session.
constexpr size_t kMaxMessage = 4 * 1024 * 1024;

// The value of cookie `name` in a Cookie header; "" when absent.
std::string CookieValue(beast::string_view header, const std::string& name) {
  // For "a=1; ostrel_token=xyz" this gives "xyz". Because the '=' is part of the comparison,
  // "ostrel_token2=..." does not match, and the first match wins.
  std::string text(header);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    if (part.compare(0, name.size() + 1, name + "=") == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return "";
}

// Compares without stopping at the first difference, so timing tells nothing.
bool SameSecret(const std::string& a, const std::string& b) {
  // An empty value never matches, so an absent cookie or query fails even before comparing.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::string OstrelNewToken() {
  std::random_device random;
  std::string token;
  const char* digits = "0123456789abcdef";
  // 32 hexadecimal digits, each drawn from random_device modulo 16.
  for (int i = 0; i < 32; ++i) token += digits[random() % 16];
  return token;
}

class WsSession;

struct OstrelWebServer::Impl {
  Options options;
  HttpHandler http;
  MessageHandler messages;
  // One is the concurrency hint for the single thread that runs this context.
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  unsigned short port = 0;
  std::mutex mutex;
  std::vector<std::weak_ptr<WsSession>> sessions;  // guarded by mutex

  void Accept();
  // Uses the bound port, which is known only after Start.
  std::string Origin() const { return "http://" + options.listen + ":" + std::to_string(port); }
  bool HostAllowed(beast::string_view host) const {
    std::string p = ":" + std::to_string(port);
    // A request naming any other host or port is refused, even if it reaches this socket.
    return host == options.listen + p || host == "localhost" + p || host == "127.0.0.1" + p;
  }
  bool OriginAllowed(beast::string_view origin) const {
    std::string p = ":" + std::to_string(port);
    return origin == "http://" + options.listen + p || origin == "http://localhost" + p ||
           origin == "http://127.0.0.1" + p;
  }
  std::string AppPolicy() const {
    // WebSocket connections are allowed to the listen address and to localhost at this port.
    return "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
           "connect-src 'self' ws://" + options.listen + ":" + std::to_string(port) +
           " ws://localhost:" + std::to_string(port) +
           "; frame-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
           "frame-ancestors 'none'";
  }
  std::string PanePolicy() const {
    // The pane's own page scripts (its links call window.external) run, nothing else:
    // no network but its pictures, no forms, embedded only by the console.
    return "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
           "img-src " + Origin() + " http://localhost:" + std::to_string(port) +
           " data:; base-uri 'none'; form-action 'none'; frame-ancestors " + Origin() +
           " http://localhost:" + std::to_string(port);
  }
};

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket socket, OstrelWebServer::Impl& server)
      : ws_(std::move(socket)), server_(server) {}

  void Run(http::request<http::string_body> request) {
    // The size limit and server timeouts are set before the upgrade is accepted with the request
    // HttpSession already read.
    ws_.read_message_max(kMaxMessage);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      if (!error) self->Read();
    });
  }

  // Queues `text` for sending; on the socket's executor.
  void Send(std::string text) {
    // Callable from any thread, namely Broadcast and reply callbacks; the queue is touched only on
    // the socket's executor.
    net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->queue_.push_back(std::move(text));
      // Only the first queued message starts a write; Write chains the rest, so one async_write is
      // in flight at a time.
      if (self->queue_.size() == 1) self->Write();
    });
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) return;  // closed: the session ends with its last reference
      std::string text = beast::buffers_to_string(self->buffer_.data());
      // The whole buffer is consumed so the next message starts empty.
      self->buffer_.consume(self->buffer_.size());
      // A reply holds only a weak pointer: it does not keep a closed session alive, and a reply
      // after the close is dropped.
      std::weak_ptr<WsSession> weak = self;
      self->server_.messages(text, [weak](std::string reply) {
        if (auto session = weak.lock()) session->Send(std::move(reply));
      });
      // The next read starts at once, so messages reach the handler in order without waiting for
      // their replies.
      self->Read();
    });
  }

  void Write() {
    ws_.text(true);
    ws_.async_write(net::buffer(queue_.front()),
                    [self = shared_from_this()](beast::error_code error, size_t) {
                      // After a write error nothing more is sent; the queued messages stay.
                      if (error) return;
                      // Popped only after completion, because the pending write's buffer points
                      // into the front string.
                      self->queue_.pop_front();
                      if (!self->queue_.empty()) self->Write();
                    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  OstrelWebServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
};

namespace {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, OstrelWebServer::Impl& server)
      : stream_(std::move(socket)), server_(server) {}

  void Read() {
    // Reset for each request on a kept-alive connection; an idle connection expires after 60
    // seconds.
    request_ = {};
    stream_.expires_after(std::chrono::seconds(60));
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       if (!error) self->Handle();
                     });
  }

 private:
  using Response = OstrelWebServer::Response;

  void Handle() {
    // Host is checked before anything else, for every request, upgrades included.
    if (!server_.HostAllowed(request_[http::field::host])) return Send({403, "text/plain", "Forbidden host\n"});
    std::string target(request_.target());
    std::string path = target.substr(0, target.find('?'));
    auto origin = request_.find(http::field::origin);
    // The pane is a sandboxed frame: its pictures are asked for with the origin "null".
    // Its paths carry the token, which no other page knows.
    bool paneRequest = path.rfind("/pane/", 0) == 0 && origin != request_.end() && origin->value() == "null";
    if (origin != request_.end() && !server_.OriginAllowed(origin->value()) && !paneRequest) {
      return Send({403, "text/plain", "Forbidden origin\n"});
    }
    // "/?token=abc" gives path "/" and query "token=abc".
    std::string query = target.size() > path.size() ? target.substr(path.size() + 1) : "";
    const std::string& token = server_.options.token;
    bool cookie = SameSecret(CookieValue(request_[http::field::cookie], kCookie), token);

    if (websocket::is_upgrade(request_)) {
      // A WebSocket must come from our own page: the cookie and our Origin.
      if (path != "/ws" || !cookie || origin == request_.end()) {
        return Send({403, "text/plain", "Forbidden\n"});
      }
      // The socket leaves the HTTP stream, and this HttpSession ends when Handle returns.
      auto session = std::make_shared<WsSession>(stream_.release_socket(), server_);
      {
        std::lock_guard<std::mutex> lock(server_.mutex);
        // Registered before the handshake so broadcasts sent during it are queued too.
        server_.sessions.push_back(session);
      }
      session->Run(std::move(request_));
      return;
    }
    if (request_.method() != http::verb::get && request_.method() != http::verb::head) {
      return Send({405, "text/plain", "Method not allowed\n"});
    }
    if (path == "/" && query.rfind("token=", 0) == 0) {
      if (!SameSecret(query.substr(6), token)) return Send({403, "text/plain", "Forbidden\n"});
      // The token moves into a cookie and out of the address bar.
      http::response<http::string_body> redirect{http::status::found, request_.version()};
      redirect.set(http::field::location, "/");
      redirect.set(http::field::set_cookie,
                   std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      redirect.set(http::field::cache_control, "no-store");
      redirect.keep_alive(request_.keep_alive());
      return Write(std::move(redirect));
    }
    for (const char* prefix : {"/pane/", "/open/"}) {
      std::string tokenPrefix = std::string(prefix) + token + "/";
      if (path.rfind(tokenPrefix, 0) == 0) {
        // These paths are authorized by the token they carry, not by the cookie; the token is cut
        // out before the handler sees them, so "/pane/<token>/12/x.htm" becomes "/pane/12/x.htm".
        return Dynamic(std::string(prefix) + path.substr(tokenPrefix.size()), prefix[1] == 'p');
      }
    }
    // Every remaining path needs the cookie.
    if (!cookie) return Send({403, "text/plain", "Forbidden: open the console with its URL\n"});
    if (path.find("..") != std::string::npos) return Send({404, "text/plain", "Not found\n"});
    // Deep links under /node/ get the same application page, which reads its own address.
    if (path == "/" || path.rfind("/node/", 0) == 0) return Static("/index.html");
    // "/app/main.js" is served from webRoot as "/main.js".
    if (path.rfind("/app/", 0) == 0) return Static(path.substr(4));
    if (path.rfind("/icons/", 0) == 0 || path == "/audit.csv") return Dynamic(path, false);
    Send({404, "text/plain", "Not found\n"});
  }

  void Static(const std::string& file) {
    Response response;
    if (!platform::ReadWholeFile(server_.options.webRoot + file, response.body)) {
      return Send({404, "text/plain", "Not found\n"});
    }
    response.contentType = OstrelMimeType(file);
    Send(std::move(response));
  }

  void Dynamic(const std::string& path, bool pane) {
    auto self = shared_from_this();
    // The handler may answer on another thread, so the response is posted back to this
    // connection's executor; pane routes always get the pane policy.
    server_.http(path, [self, pane](Response response) {
      response.pane = response.pane || pane;
      net::post(self->stream_.get_executor(),
                [self, response = std::move(response)]() mutable { self->Send(std::move(response)); });
    });
  }

  void Send(Response response) {
    http::response<http::string_body> out{static_cast<http::status>(response.status),
                                          request_.version()};
    out.set(http::field::content_type, response.contentType);
    out.set("Content-Security-Policy",
            response.pane ? server_.PanePolicy() : server_.AppPolicy());
    out.set(http::field::cache_control, "no-store");
    out.set("X-Content-Type-Options", "nosniff");
    out.set("Referrer-Policy", "no-referrer");
    out.keep_alive(request_.keep_alive());
    // HEAD gets the same headers with an empty body.
    out.body() = request_.method() == http::verb::head ? "" : std::move(response.body);
    out.prepare_payload();
    Write(std::move(out));
  }

  void Write(http::response<http::string_body> response) {
    // The shared_ptr keeps the response alive until async_write completes.
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code error, size_t) {
                        // On error, or when keep-alive is off, the send side is shut down;
                        // otherwise the connection waits for its next request.
                        if (error || !shared->keep_alive()) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->Read();
                      });
  }

  beast::tcp_stream stream_;
  OstrelWebServer::Impl& server_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

}  // namespace

void OstrelWebServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error) return;  // closed by Stop
    // A command's answer and the redraw it causes go out as two small writes: with
    // Nagle's algorithm the second waits for the browser's delayed acknowledgement
    // of the first (some 40 ms) on every click.
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<HttpSession>(std::move(socket), *this)->Read();
    // The next accept is queued only after this one completes.
    Accept();
  });
}

OstrelWebServer::OstrelWebServer(Options options, HttpHandler http, MessageHandler messages)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  // An empty token is replaced with a random one, so the server never runs without a token.
  if (impl_->options.token.empty()) impl_->options.token = OstrelNewToken();
  impl_->http = std::move(http);
  impl_->messages = std::move(messages);
}

OstrelWebServer::~OstrelWebServer() { Stop(); }

bool OstrelWebServer::Start(std::string& error) {
  beast::error_code code;
  // The listen address must be numeric; a host name fails here.
  auto address = net::ip::make_address(impl_->options.listen, code);
  if (code) {
    error = "bad listen address " + impl_->options.listen;
    return false;
  }
  tcp::endpoint endpoint(address, impl_->options.port);
  impl_->acceptor.open(endpoint.protocol(), code);
  if (!code) impl_->acceptor.set_option(net::socket_base::reuse_address(true), code);
  if (!code) impl_->acceptor.bind(endpoint, code);
  if (!code) impl_->acceptor.listen(net::socket_base::max_listen_connections, code);
  if (code) {
    error = "cannot listen on " + impl_->options.listen + ":" +
            std::to_string(impl_->options.port) + ": " + code.message();
    return false;
  }
  // The real port is read back, so a configured port 0 lets the system pick one.
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->Accept();
  // The thread runs the context until Stop.
  impl_->thread = std::thread([this] { impl_->ioc.run(); });
  return true;
}

void OstrelWebServer::Stop() {
  // Does nothing before Start or on a second call, since the joined thread is no longer joinable.
  if (!impl_->thread.joinable()) return;
  impl_->ioc.stop();
  impl_->thread.join();
}

void OstrelWebServer::Broadcast(const std::string& text) {
  std::vector<std::shared_ptr<WsSession>> live;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& sessions = impl_->sessions;
    // Expired sessions are pruned while the live ones are collected.
    for (auto it = sessions.begin(); it != sessions.end();) {
      if (auto session = it->lock()) {
        live.push_back(std::move(session));
        ++it;
      } else {
        it = sessions.erase(it);
      }
    }
  }
  // Sends happen outside the lock; each posts to its session's own executor.
  for (auto& session : live) session->Send(text);
}

unsigned short OstrelWebServer::Port() const { return impl_->port; }
const std::string& OstrelWebServer::Token() const { return impl_->options.token; }
std::string OstrelWebServer::Url() const {
  // The first-visit URL; the token in its query is moved into the cookie by a redirect.
  return "http://" + impl_->options.listen + ":" + std::to_string(impl_->port) +
         "/?token=" + impl_->options.token;
}

std::string OstrelMimeType(const std::string& path) {
  // Uses the last dot of the whole path and ignores case; "dir.d/file" gives ".d/file", which
  // falls through to application/octet-stream.
  size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".htm" || ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "text/xml; charset=utf-8";
  if (ext == ".txt" || ext == ".log") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}
