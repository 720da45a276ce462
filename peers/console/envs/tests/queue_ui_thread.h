// A UI thread for tests: one thread that runs posted tasks in order, as the console
// host's message pump does.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "peers/console/envs/ui_dispatcher.h"

namespace qorvenvs_test {

class QueueUiThread : public IUiDispatcher {
 public:
  QueueUiThread() : thread_([this] { Run(); }) {}
  // Runs what is queued, then ends the thread.
  ~QueueUiThread() override {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  bool Post(std::function<void()> task) override {
    {
      std::lock_guard guard(lock_);
      if (stopping_) return false;
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
    return true;
  }

  // Runs `task` on the UI thread and waits for it.
  void RunAndWait(const std::function<void()>& task) {
    std::promise<void> done;
    Post([&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }

  std::thread::id id() const { return thread_.get_id(); }

 private:
  void Run() {
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      guard.unlock();
      task();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qorvenvs_test
