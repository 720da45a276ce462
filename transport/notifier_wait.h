// The notifier's waits, in milliseconds as the product has them. Tests shorten them
// through testing::SetNotifierWaitDivisor.
#pragma once

namespace nqrpc {

inline constexpr int kStartPollMs = 100;
inline constexpr int kRefusedRetryMs = 500;
inline constexpr int kPausedWaitMs = 1000;
inline constexpr int kAfterDeliveryMs = 2000;
inline constexpr int kBlockedWaitMs = 3000;

// `ms` shortened by the test divisor (at least 1 ms when ms > 0).
int NotifierWaitMs(int ms);
void NotifierSleep(int ms);

}  // namespace nqrpc
