// The console's UI thread as the environments see it. Server events arrive on a
// notifier thread; nodes may only be touched on the UI thread, so every event is
// handed over as a task. The console host implements this with its message queue.
#pragma once

#include <functional>

#define QORVENVS_EXPORT __attribute__((visibility("default")))

class QORVENVS_EXPORT IUiDispatcher {
 public:
  virtual ~IUiDispatcher() = default;
  // Queues `task` to run on the UI thread after the tasks queued before it. Callable
  // from any thread; never runs `task` on the caller's stack. False when the UI
  // thread takes no more tasks (the task is then dropped).
  virtual bool Post(std::function<void()> task) = 0;
};

// The dispatcher environments use: the host sets it once at start, before any
// environment is made, and keeps it alive for the process. Null: events are dropped.
QORVENVS_EXPORT void SetUiDispatcher(IUiDispatcher* dispatcher);
QORVENVS_EXPORT IUiDispatcher* GetUiDispatcher();
