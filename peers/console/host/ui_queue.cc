/*
 * Implements the UI loop as a mutex-guarded deque of tasks that any thread may append to, drained
 * by PumpUntil on the thread that Run adopted. Tasks run with the mutex released, so they can Post
 * or start a nested pump. Quit wakes every waiting pump and makes later Posts fail. A process-wide
 * atomic pointer exposes the registered loop to other libraries.
 */
#include "peers/console/host/ui_queue.h"

#include <atomic>

namespace {
std::atomic<OstrelUiLoop*> gCurrentLoop{nullptr};
}  // namespace

OstrelUiPoster* OstrelGetUiPoster() { return gCurrentLoop.load(); }

OstrelUiLoop::OstrelUiLoop() : uiThread_(std::this_thread::get_id()) {
  OstrelUiLoop* expected = nullptr;
  // Registers only when no loop is registered, so a second loop leaves the first in place.
  gCurrentLoop.compare_exchange_strong(expected, this);
}

OstrelUiLoop::~OstrelUiLoop() {
  OstrelUiLoop* expected = this;
  // Clears the pointer only if it still names this loop.
  gCurrentLoop.compare_exchange_strong(expected, nullptr);
}

bool OstrelUiLoop::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (quitting_) return false;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
  return true;
}

void OstrelUiLoop::AdoptCurrentThread() { uiThread_ = std::this_thread::get_id(); }

bool OstrelUiLoop::OnUiThread() const { return uiThread_ == std::this_thread::get_id(); }

void OstrelUiLoop::Run() {
  AdoptCurrentThread();
  PumpUntil([] { return false; });
}

void OstrelUiLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quitting_ = true;
  }
  ready_.notify_all();
}

bool OstrelUiLoop::Quitting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return quitting_;
}

// Runs the first task with the lock released; the lock is held again on return.
bool OstrelUiLoop::RunOne(std::unique_lock<std::mutex>& lock) {
  if (tasks_.empty()) return false;
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  // Unlocked so the task can Post or pump again without deadlocking on mutex_.
  task();
  lock.lock();
  return true;
}

bool OstrelUiLoop::PumpUntil(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    lock.unlock();
    bool finished = done();
    lock.lock();
    if (finished) return true;
    if (quitting_) return false;
    // Wakes for a new task or for Quit; done() is checked again only after a task has run.
    ready_.wait(lock, [this] { return quitting_ || !tasks_.empty(); });
    if (quitting_) return false;
    RunOne(lock);
  }
}

void OstrelUiLoop::PumpPending() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only what was queued before the call: a task that posts again does not loop here.
  size_t count = tasks_.size();
  while (count-- > 0 && !quitting_ && RunOne(lock)) {
  }
}
