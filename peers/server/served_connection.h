// One client connection as the event loop serves it: the loop reads each request
// frame as its bytes arrive, a worker runs the request (and any further exchange the
// function makes on the wire), then the loop waits for the next. Deadlines: the
// login must be done within the login time of connecting, whatever trickles in; after
// login a connection that sends no whole request within the idle limit is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "peers/server/connection.h"
#include "peers/server/event_loop.h"
#include "peers/server/frame_assembler.h"
#include "peers/server/session.h"

namespace qorv::server {

class Server;
class WorkerPool;

class ServedConnection : public std::enable_shared_from_this<ServedConnection> {
 public:
  // Takes `fd`. `ended` is called on the loop thread once the session is gone.
  ServedConnection(Server& server, EventLoop& loop, WorkerPool& pool, int fd, uint64_t id,
                   std::function<void(ServedConnection*)> ended);

  // Both on the loop thread. Shutdown ends the connection at once, also while a
  // worker is busy with it (its reads and writes then fail).
  void Start();
  void Shutdown();

 private:
  void ReadReady();
  // Hands `work` to a worker; it answers on the wire and says whether to go on.
  void Dispatch(std::function<bool(Session&)> work);
  void Finished(bool go_on);
  std::function<bool(Session&)> RefusalOfTooLarge();
  void LoginDeadlinePassed();
  void Close();

  Server& server_;
  EventLoop& loop_;
  WorkerPool& pool_;
  std::function<void(ServedConnection*)> ended_;
  Connection connection_;
  std::unique_ptr<Session> session_;
  FrameAssembler assembler_;
  FdWatch watch_;
  Alarm alarm_;
  bool logged_in_ = false;  // as last seen after a request (loop thread)
  bool busy_ = false;       // a worker holds the session
  bool closing_ = false;    // Close was asked for
  bool ending_ = false;     // the session's end is under way
};

}  // namespace qorv::server
