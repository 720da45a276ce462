/*
 * Scales the notifier's millisecond waits by a process-wide divisor that tests set, and sleeps for
 * the scaled time.
 */
#include "transport/notifier_wait.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "transport/testing_hooks.h"

namespace nqrpc {
namespace {
std::atomic<int> g_divisor{1};
}

namespace testing {
void SetNotifierWaitDivisor(int divisor) {
  g_divisor = divisor < 1 ? 1 : divisor;
}
}  // namespace testing

int NotifierWaitMs(int ms) {
  if (ms <= 0) return 0;
  int scaled = ms / g_divisor.load();
  // Example: 100 ms with divisor 1000 gives 0, raised to 1.
  return scaled < 1 ? 1 : scaled;
}

void NotifierSleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(NotifierWaitMs(ms)));
}

}  // namespace nqrpc
