/*
 * Runs queued tasks on a fixed set of threads. Post appends to tasks_ under mutex_ and wakes one
 * thread, and each thread's Work loop takes tasks from the front, in the order they were posted.
 * Stop sets stopping_ and wakes every thread, and threads leave only once the queue is empty, so
 * tasks posted before Stop still run.
 */
#include "peers/server/worker_pool.h"

#include <cstdio>
#include <exception>
#include <system_error>

namespace qorv::server {

WorkerPool::~WorkerPool() {
  Stop();
}

size_t WorkerPool::Start(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    try {
      // A failed thread creation throws std::system_error; the threads already started stay and
      // keep serving.
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "QorvServer: only %zu of %zu worker threads: %s\n", threads_.size(),
                   count, e.what());
      break;
    }
  }
  return threads_.size();
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  // With threads_ emptied, a second Stop, such as the one in the destructor, joins nothing.
  threads_.clear();
}

bool WorkerPool::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

bool WorkerPool::HasQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !tasks_.empty();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and nothing left to run
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "QorvServer: worker: %s\n", e.what());
    }
  }
}

}  // namespace qorv::server
