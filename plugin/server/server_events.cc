/*
 * Tracks one current server event and, while it is shown, remembers each later event in its own
 * slot with one pending flag per event number. Events 1, 22, 23, 24 and 25 also keep their text
 * until taken. TakeNext drains the slots in their array order, and the state goes back to idle
 * when no slot is pending.
 */
#include "plugin/server/server_events.h"

// Linear search over the eight slots; an event without a slot, such as 3, gives null, which Queue
// reports as kNotQueued.
CServerEventState::Slot* CServerEventState::Find(int event) {
  for (Slot& slot : slots_) {
    if (slot.event == event) return &slot;
  }
  return nullptr;
}

void CServerEventState::MakeCurrent(int event, const std::string& text) {
  current_ = event;
  currentText_ = text;
}

// Assigning a fresh object restores idle and clears every flag and kept text in one step.
void CServerEventState::Reset() { *this = CServerEventState(); }

CServerEventState::Queued CServerEventState::Queue(int event, const std::string& text) {
  Slot* slot = Find(event);
  if (!slot) return Queued::kNotQueued;
  // At most one of each event waits, so a second copy is refused and left to the sender.
  if (slot->pending) return Queued::kRefused;
  slot->pending = true;
  if (slot->keepsText) slot->text = text;
  return event == 24 ? Queued::kQueuedQuietly : Queued::kQueued;
}

bool CServerEventState::IsPending(int event) const {
  for (const Slot& slot : slots_) {
    if (slot.event == event) return slot.pending;
  }
  return false;
}

bool CServerEventState::TakeNext() {
  currentText_.clear();
  for (Slot& slot : slots_) {
    if (!slot.pending) continue;
    slot.pending = false;
    current_ = slot.event;
    currentText_ = std::move(slot.text);
    // The moved-from string is cleared so the slot is known to be empty.
    slot.text.clear();
    return true;
  }
  current_ = kIdle;
  return false;
}
