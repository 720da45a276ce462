/*
 * Keeps one Record per address key and one per name key in records_, guarded by mutex_. Wait only
 * reads the records, Refused creates or resets both records and counts a refusal on each, and
 * Succeeded erases both. A record goes stale once lock has passed since the later of its last
 * refusal and its block end, and Find then resets it. When max_keys is reached, Find first drops
 * every stale record, then the one with the oldest refusal.
 */
#include "peers/server/login_throttle.h"

#include <algorithm>
#include <cctype>

#include "peers/server/message_log.h"

namespace qorv::server {
namespace {

using std::chrono::milliseconds;

// Longer names share one record: no administrator name is this long.
constexpr size_t kMaxNameKey = 256;

std::string AddressKey(std::string_view address) {
  if (address.starts_with("127.")) return "address loopback";
  return "address " + std::string(address);
}

// Administrator names compare without regard to case, as the store does.
std::string NameKey(std::string_view name) {
  std::string key = "name ";
  for (char c : name.substr(0, kMaxNameKey)) {
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

std::string Minutes(milliseconds span) {
  // Rounds up to whole minutes: the default lock of 900000 ms gives 15, and 60001 ms gives 2.
  return std::to_string((span.count() + 59999) / 60000) + " minutes";
}

}  // namespace

LoginThrottle::LoginThrottle(ThrottlePolicy policy, Clock clock)
    : policy_(policy), clock_(std::move(clock)) {}

bool LoginThrottle::Stale(const Record& record, Time now) const {
  // Quiet for the lock time after its last wait ended: a lock that has run out
  // leaves one try before the next lock, not a fresh set of free ones.
  return now - std::max(record.last_refusal, record.blocked_until) >= policy_.lock;
}

LoginThrottle::Record& LoginThrottle::Find(const std::string& key, Time now) {
  auto it = records_.find(key);
  if (it != records_.end()) {
    if (Stale(it->second, now)) it->second = Record{};
    return it->second;
  }
  if (records_.size() >= policy_.max_keys) {
    std::erase_if(records_, [&](const auto& entry) { return Stale(entry.second, now); });
  }
  if (records_.size() >= policy_.max_keys) {
    auto stalest = std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
      return a.second.last_refusal < b.second.last_refusal;
    });
    records_.erase(stalest);
  }
  return records_[key];
}

bool LoginThrottle::Count(Record& record, Time now) {
  ++record.refusals;
  record.last_refusal = now;
  const int over = record.refusals - policy_.free_refusals;
  // With the defaults (free 5, lock_at 10), refusals 1 to 5 block nothing. The 6th has over 1,
  // blocks for 1 s and returns true. The 7th, 8th and 9th block for 2, 4 and 8 s, and the 10th and
  // every later one lock for 15 minutes.
  if (record.refusals >= policy_.lock_at) {
    record.blocked_until = now + policy_.lock;
  } else if (over > 0) {
    milliseconds delay = policy_.first_delay;
    for (int i = 1; i < over && delay < policy_.max_delay; ++i) delay *= 2;
    record.blocked_until = now + std::min(delay, policy_.max_delay);
  }
  // The second clause covers a policy whose lock_at is at most free_refusals: there the lock
  // itself starts the episode.
  return over == 1 || (over <= 0 && record.refusals == policy_.lock_at);
}

milliseconds LoginThrottle::Wait(std::string_view address, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Time now = clock_();
  milliseconds wait{0};
  for (const std::string& key : {AddressKey(address), NameKey(name)}) {
    auto it = records_.find(key);
    // A missing or expired record adds nothing; the longer remaining wait of the two keys wins,
    // rounded up to whole milliseconds.
    if (it == records_.end() || now >= it->second.blocked_until) continue;
    wait = std::max(wait, std::chrono::ceil<milliseconds>(it->second.blocked_until - now));
  }
  return wait;
}

std::vector<std::string> LoginThrottle::Refused(std::string_view address, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Time now = clock_();
  Record& by_address = Find(AddressKey(address), now);
  // This is read before Count: it is true when the key was already past its free refusals, so the
  // plain refusal line is left out while it stays throttled.
  const bool address_throttled = by_address.refusals >= policy_.free_refusals;
  const bool address_begins = Count(by_address, now);
  Record& by_name = Find(NameKey(name), now);
  const bool name_throttled = by_name.refusals >= policy_.free_refusals;
  const bool name_begins = Count(by_name, now);

  const std::string rest = " refusals: each further try waits longer, and " +
                           std::to_string(policy_.lock_at) + " lock them for " +
                           Minutes(policy_.lock);
  std::vector<std::string> lines;
  if (address_begins) {
    lines.push_back("Logins from " + std::string(address) + " throttled after " +
                    std::to_string(by_address.refusals) + rest);
  }
  if (name_begins) {
    lines.push_back("Logins as " + OfferedName(name) + " throttled after " +
                    std::to_string(by_name.refusals) + rest);
  }
  if (lines.empty() && !address_throttled && !name_throttled) {
    lines.push_back("Login refused for " + OfferedName(name));
  }
  return lines;
}

void LoginThrottle::Succeeded(std::string_view address, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.erase(AddressKey(address));
  records_.erase(NameKey(name));
}

std::string ThrottledLoginText(milliseconds wait) {
  // Rounds up to whole seconds, so 1001 ms shows as 2 s.
  return "Too many refused logins: try again in " + std::to_string((wait.count() + 999) / 1000) +
         " s";
}

}  // namespace qorv::server
