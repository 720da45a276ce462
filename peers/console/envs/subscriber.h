// A receiver of server events: the console's nodes implement it. Called on the UI
// thread only.
#pragma once

#include <string>

class ISubscriber {
 public:
  // An event with its text (a user or organization name, ...): 1 when taken, 0 when
  // the receiver is busy; a busy server subscriber is offered the event again.
  virtual int OnEventText(int event, const std::string& text) = 0;
  // An event without text (19: the connection to the server is lost).
  virtual void OnEvent(int event) = 0;

 protected:
  ~ISubscriber() = default;
};
