// Every server event the console receives, once, whoever it is for: the console keeps
// a history of them. The observer sees an event when it first reaches the UI thread
// (not again when a busy subscriber has it offered once more), and not after the
// server's environment was deleted.
#pragma once

#include <string>

#include "peers/console/envs/ui_dispatcher.h"

class QORVENVS_EXPORT IEventObserver {
 public:
  virtual ~IEventObserver() = default;
  // On the UI thread. `server`: the host name of the connection; `text` "" for an
  // event without text.
  virtual void OnServerEvent(const std::string& server, int event, const std::string& text) = 0;
};

// The observer (not owned; it must live for the process or be replaced first). Null:
// none. Set it on the UI thread, or before any environment exists.
QORVENVS_EXPORT void SetEventObserver(IEventObserver* observer);
QORVENVS_EXPORT IEventObserver* GetEventObserver();

// The notification stream's name of event number `event` ("user_created"); "unknown"
// for a number no name has.
QORVENVS_EXPORT const char* EventName(int event);
