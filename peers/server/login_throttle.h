// Login throttling. Refused logins are counted server-wide per source address (every
// loopback address counts as one) and per administrator name, so a new connection
// starts nothing afresh. The first few refusals of a key are free; each further one
// makes the key's next login wait a growing time (1 s, 2 s, 4 s ... at most a
// minute), and from `lock_at` refusals each refusal locks the key for `lock`. A key
// is forgotten once its wait has been over for `lock` without a further refusal. Nothing waits on the server meanwhile: a
// login that comes too early is refused at once, its password never looked at.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::server {

struct ThrottlePolicy {
  int free_refusals = 5;
  std::chrono::milliseconds first_delay{1000};
  std::chrono::milliseconds max_delay{60000};
  int lock_at = 10;
  std::chrono::milliseconds lock{15 * 60 * 1000};
  size_t max_keys = 10000;  // records kept at most; the stalest go first
};

class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  LoginThrottle() : LoginThrottle(ThrottlePolicy{}) {}
  explicit LoginThrottle(ThrottlePolicy policy, Clock clock = std::chrono::steady_clock::now);

  // How long a login of `name` from `address` must still wait; zero: check it now.
  std::chrono::milliseconds Wait(std::string_view address, std::string_view name);
  // Records a refused login and returns the message-log lines it calls for: one line
  // per refusal until a key is throttled, one line when its throttling begins (the
  // episode), none while it lasts.
  std::vector<std::string> Refused(std::string_view address, std::string_view name);
  // A login succeeded: both keys start afresh.
  void Succeeded(std::string_view address, std::string_view name);

 private:
  struct Record {
    int refusals = 0;
    std::chrono::steady_clock::time_point last_refusal;
    std::chrono::steady_clock::time_point blocked_until;
  };
  using Time = std::chrono::steady_clock::time_point;

  bool Stale(const Record& record, Time now) const;
  Record& Find(const std::string& key, Time now);
  // Counts one refusal on `record`; true when its throttling begins with it.
  bool Count(Record& record, Time now);

  const ThrottlePolicy policy_;
  const Clock clock_;
  std::mutex mutex_;  // guards records_
  std::map<std::string, Record> records_;
};

// The text a login that must wait is refused with.
std::string ThrottledLoginText(std::chrono::milliseconds wait);

}  // namespace qorv::server
