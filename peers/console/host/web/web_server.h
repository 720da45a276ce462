// The console's web server: HTTP and one WebSocket per browser tab, on loopback.
// Every request must carry the per-launch token (a cookie set from the first URL, or
// the token in the path for the sandboxed HTML pane); the Host and Origin headers must
// name this server. Every response carries a Content-Security-Policy. The server only
// translates: requests and messages go to the handlers given; nothing here touches a
// node. Boost.Beast stays inside web_server.cc.
#pragma once

#include <functional>
#include <memory>
#include <string>

// The Content-Type of a file the console serves, from its extension (any case);
// "application/octet-stream" for what it does not know.
std::string OstrelMimeType(const std::string& path);

class OstrelWebServer {
 public:
  struct Options {
    std::string listen = "127.0.0.1";
    unsigned short port = 0;  // 0: a free port
    std::string webRoot;      // the front end's files
    std::string token;        // "" : a fresh random one
  };
  struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    bool pane = false;  // the sandboxed pane's policy instead of the application's
  };
  using Respond = std::function<void(Response)>;
  // A request for a dynamic path ("/pane/...", "/open/...", "/icons/..."), with the
  // token part already checked and removed. Call `respond` once, from any thread.
  using HttpHandler = std::function<void(const std::string& path, Respond respond)>;
  // A text message from a WebSocket. `reply` sends a text back to that socket; it
  // may be called from any thread, also after the socket closed (then it does nothing).
  using Reply = std::function<void(std::string)>;
  using MessageHandler = std::function<void(const std::string& text, Reply reply)>;

  OstrelWebServer(Options options, HttpHandler http, MessageHandler messages);
  ~OstrelWebServer();

  // Binds and starts serving on a thread of its own. False, with `error`, when the
  // address cannot be bound.
  bool Start(std::string& error);
  void Stop();
  // Sends `text` to every open WebSocket. Any thread.
  void Broadcast(const std::string& text);

  unsigned short Port() const;
  const std::string& Token() const;
  // The URL to open: "http://127.0.0.1:<port>/?token=<token>".
  std::string Url() const;

  struct Impl;  // the sessions of web_server.cc reach it

 private:
  std::unique_ptr<Impl> impl_;
};

// 32 random hexadecimal digits from the system's random source.
std::string OstrelNewToken();
