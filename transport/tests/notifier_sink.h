// A sink that records what the notifier delivers and lets a test wait for it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "transport/nqrpc.h"

namespace nqrpc_test {

struct Delivered {
  int code;
  std::wstring text;  // L"" for OnEvent
  bool withText;
  bool duringCall;  // a remote call was in progress when it arrived
  bool operator==(const Delivered& o) const {
    return code == o.code && text == o.text && withText == o.withText;
  }
};

class RecordingSink : public INotificationSink {
 public:
  int OnEventText(int code, const wchar_t* text) override {
    std::lock_guard lock(mutex_);
    if (refusals_ > 0) {
      --refusals_;
      ++refused_;
      return 0;
    }
    events_.push_back({code, text, true, inCall.load()});
    changed_.notify_all();
    return 1;
  }
  void OnEvent(int code) override {
    std::lock_guard lock(mutex_);
    events_.push_back({code, L"", false, inCall.load()});
    changed_.notify_all();
  }

  // Refuse the next `count` texts (the receiver is busy).
  void Refuse(int count) {
    std::lock_guard lock(mutex_);
    refusals_ = count;
  }
  int refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }

  bool WaitFor(size_t count, int timeoutMs = 5000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return events_.size() >= count; });
  }
  std::vector<Delivered> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::atomic<bool> inCall{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Delivered> events_;
  int refusals_ = 0;
  int refused_ = 0;
};

inline Delivered Event(int code) {
  return {code, L"", false, false};
}
inline Delivered Text(int code, const wchar_t* text) {
  return {code, text, true, false};
}

// Waits (bounded) until the notifier thread has ended and destroyed its descriptor.
inline bool WaitNoConnections() {
  for (int i = 0; i < 1000; ++i) {
    if (nqrGetNrOfMadeConnections() == 0) return true;
    usleep(2000);
  }
  return false;
}

}  // namespace nqrpc_test
