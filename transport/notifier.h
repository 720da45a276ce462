// The event notifier's internal operations used by the remote call.
#pragma once

#include <mutex>

#include "transport/descriptor.h"

namespace nqrpc {

// Pauses (resume false) or resumes the descriptor's notifier, when it has a thread
// and a pause event. A paused notifier holds its events back.
void EnableNotifier(ConnectDescr* cd, bool resume);

// Tells cd's sink (if any) "InvalidSocket", unless it has been told so since the
// notifier was started: a call that sees the connection break and the notifier
// thread that ends with it must not both say so.
void TellInvalidSocket(ConnectDescr* cd);

// Held by a notifier thread from the moment its connection ends until it has
// destroyed its descriptor, and by a call that fails on the connection while it
// checks the descriptor and writes to it: the two meet when the server drops both
// connections at once. Recursive, because a sink told "InvalidSocket" may make calls.
std::recursive_mutex& DescriptorEndLock();

// Holds the notifier around a remote call: paused while it lives.
class NotifierPause {
 public:
  explicit NotifierPause(ConnectDescr* cd) : cd_(cd) { EnableNotifier(cd_, false); }
  ~NotifierPause() {
    if (cd_ != nullptr) EnableNotifier(cd_, true);
  }
  // Resumes now; the destructor then does nothing.
  void Resume() {
    EnableNotifier(cd_, true);
    cd_ = nullptr;
  }
  // Forgets the descriptor (it may be gone); the destructor then does nothing.
  void Forget() { cd_ = nullptr; }
  NotifierPause(const NotifierPause&) = delete;
  NotifierPause& operator=(const NotifierPause&) = delete;

 private:
  ConnectDescr* cd_;
};

}  // namespace nqrpc
