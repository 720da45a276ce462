// A notification sink for tests through the transport: records every event code and
// says whether one has come. Called on the notifier's thread.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "transport/nqrpc.h"

namespace qorv::server::testing {

class RecordingSink : public INotificationSink {
 public:
  int OnEventText(int code, const wchar_t*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    codes_.push_back(code);
    return 1;
  }
  void OnEvent(int code) override {
    std::lock_guard<std::mutex> lock(mutex_);
    codes_.push_back(code);
  }
  bool Saw(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
  }

 private:
  std::mutex mutex_;
  std::vector<int> codes_;
};

}  // namespace qorv::server::testing
