// A fixed set of threads that run the server's store calls and handlers, so that a
// connection costs a socket and its buffers, never a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qorv::server {

class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool();  // stops
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts up to `count` threads; returns how many the system gave (0: none, the
  // caller cannot serve). Threads that cannot be created are not an error.
  size_t Start(size_t count);
  // Runs the tasks already queued, then joins every thread. Later Post calls are
  // ignored (false).
  void Stop();

  // Queues `task` for the next free thread. False once stopping.
  bool Post(std::function<void()> task);

  size_t size() const { return threads_.size(); }
  // True when tasks wait for a free thread.
  bool HasQueued();

 private:
  void Work();

  std::vector<std::thread> threads_;
  std::mutex mutex_;  // guards the two members below
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
};

}  // namespace qorv::server
