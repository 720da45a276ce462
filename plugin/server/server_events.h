// The server node's event state: the event it is showing now (20 while idle) and the
// events that came while another one was being shown, one pending flag per event
// number, taken one at a time in a fixed order of importance.
#pragma once

#include <array>
#include <string>

class CServerEventState {
 public:
  static constexpr int kIdle = 20;
  static constexpr int kConnectionLost = 19;

  // What Queue did with an event.
  enum class Queued {
    kRefused,       // its flag is set already: the sender offers it again later
    kQueued,        // pending now; redraw the node
    kQueuedQuietly, // pending now; no redraw (event 24)
    kNotQueued,     // an event without a flag: only redraw
  };

  int Current() const { return current_; }
  const std::string& CurrentText() const { return currentText_; }
  bool IsIdle() const { return current_ == kIdle; }

  // Makes `event` the current one (it came while the node was idle).
  void MakeCurrent(int event, const std::string& text);
  // Back to idle with nothing pending (a new or closed connection).
  void Reset();

  // Queues `event` while another one is current. Events 1, 22, 23, 24 and 25 keep
  // their text; 0, 2 and 21 do not.
  Queued Queue(int event, const std::string& text);
  // True when `event` is waiting.
  bool IsPending(int event) const;

  // Empties the current text and makes the first pending event in the order 2, 0,
  // 21, 1, 25, 24, 23, 22 the current one, with its kept text. False, and idle again,
  // when none is pending.
  bool TakeNext();

 private:
  struct Slot {
    int event;
    bool keepsText;
    bool pending = false;
    std::string text;
  };
  // Slots in the order TakeNext takes them.
  std::array<Slot, 8> slots_{{{2, false, false, {}}, {0, false, false, {}},
                              {21, false, false, {}}, {1, true, false, {}},
                              {25, true, false, {}}, {24, true, false, {}},
                              {23, true, false, {}}, {22, true, false, {}}}};
  Slot* Find(int event);

  int current_ = kIdle;
  std::string currentText_;
};
