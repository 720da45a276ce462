// The server's event loop: one thread waits on every socket and timer and runs short
// callbacks; store calls run elsewhere (worker_pool.h). This is the only place the
// networking library appears, so the rest of the server compiles without it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace qorv::server {

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs callbacks on the calling thread until Stop. A callback that throws is
  // reported on stderr and the loop goes on: no failure of one connection ends it.
  void Run();
  // Makes Run return (from any thread); callbacks not yet run are dropped.
  void Stop();
  // Runs `callback` on the loop's thread (callable from any thread).
  void Post(std::function<void()> callback);

 private:
  friend class FdWatch;
  friend class Alarm;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Readiness of one socket, reported on the loop's thread. Does not own the socket:
// destroy the watch before closing it. Use only on the loop's thread.
class FdWatch {
 public:
  FdWatch(EventLoop& loop, int fd);
  ~FdWatch();  // cancels; the callback of a cancelled wait is never called
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;

  // Calls `callback` once, when the socket can be read (or has failed or closed).
  void OnReadable(std::function<void()> callback);
  void Cancel();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A one-shot timer on the loop. Use only on the loop's thread.
class Alarm {
 public:
  explicit Alarm(EventLoop& loop);
  ~Alarm();  // cancels
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  // Calls `callback` after `delay`, replacing any wait set before.
  void Set(std::chrono::milliseconds delay, std::function<void()> callback);
  void Cancel();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qorv::server
