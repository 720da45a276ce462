// Accepts connections on a listening socket from the event loop. When the process
// or the system is out of descriptors or memory (EMFILE, ENFILE, ENOMEM, ENOBUFS),
// it stops accepting for a while, growing the pause up to a second, instead of
// spinning on a socket that stays ready; one line on stderr per such episode.
#pragma once

#include <functional>

#include "peers/server/event_loop.h"

namespace qorv::server {

class Listener {
 public:
  // `accepted` gets each new non-blocking socket (and owns it) on the loop thread.
  // The listening socket stays the caller's.
  Listener(EventLoop& loop, int listen_fd, std::function<void(int fd)> accepted);

  // Both on the loop thread.
  void Start();
  void Stop();

 private:
  void AcceptReady();

  int listen_fd_;
  std::function<void(int)> accepted_;
  FdWatch watch_;
  Alarm pause_;
  int pause_ms_ = 0;  // current back-off; 0 while accepting works
  bool stopped_ = false;
};

}  // namespace qorv::server
