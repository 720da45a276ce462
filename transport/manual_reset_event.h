// A manual-reset event: stays signalled until reset; waiters wake when it is set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace nqrpc {

class ManualResetEvent {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }
  // True when the event is (or becomes) signalled within `timeoutMs`.
  bool WaitFor(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return signalled_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

}  // namespace nqrpc
