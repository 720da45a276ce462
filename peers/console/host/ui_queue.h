// The UI thread's message queue. Every node operation, dialog handler and plug-in
// call runs on the one UI thread; other threads (the web server, a server's notifier
// relayed by the environment library) hand work to it only through Post.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "peers/console/host/ostrel_api.h"

// What the host offers other libraries to reach the UI thread.
class OSTREL_API OstrelUiPoster {
 public:
  virtual ~OstrelUiPoster() = default;
  // Queues `task` to run on the UI thread, after the tasks queued before it. Safe
  // from any thread. False (and `task` dropped) once the host is shutting down.
  virtual bool Post(std::function<void()> task) = 0;
};

// The poster of the running host; nullptr when no host runs in this process.
OSTREL_API OstrelUiPoster* OstrelGetUiPoster();

class OSTREL_API OstrelUiLoop : public OstrelUiPoster {
 public:
  OstrelUiLoop();
  ~OstrelUiLoop() override;

  bool Post(std::function<void()> task) override;
  // Makes the calling thread the UI thread and runs tasks until Quit.
  void Run();
  // Ends Run and every nested pump; later Posts are refused.
  void Quit();
  bool Quitting() const;
  // The nested pump of DoModal and progress loops: runs tasks until `done()` is true
  // or Quit. Must be called on the UI thread. False when ended by Quit.
  bool PumpUntil(const std::function<bool()>& done);
  // Runs the tasks queued so far without waiting for more (lets pending input through).
  void PumpPending();
  // Makes the calling thread the UI thread without running (tests drive it directly).
  void AdoptCurrentThread();
  bool OnUiThread() const;

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;  // guarded by mutex_
  bool quitting_ = false;                    // guarded by mutex_
  std::thread::id uiThread_;
};
