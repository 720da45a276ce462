// One client connection as the event loop serves it: the loop reads each request
// frame as its bytes arrive, a worker runs the request (and any further exchange the
// function makes on the wire), then the loop waits for the next. A worker that has
// answered and finds the client's next request already complete serves it too, so a
// busy client does not pay two thread hand-offs per call. Deadlines: the login must
// be done within the login time of connecting, whatever trickles in; after login a
// connection that sends no whole request within the idle limit is closed.
#pragma once

#include <atomic>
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
  // `tls`: the socket came to the TLS port.
  ServedConnection(Server& server, EventLoop& loop, WorkerPool& pool, int fd, uint64_t id,
                   std::function<void(ServedConnection*)> ended, const TlsContext* tls = nullptr);

  // Both on the loop thread. Shutdown (the server stops) ends the connection: at
  // once when idle; while a worker is busy with it, once the request under way has
  // been answered, or when that takes longer than the stop's grace time (its reads
  // and writes then fail).
  void Start();
  void Shutdown();

 private:
  using Work = std::function<bool(Session&)>;  // answers on the wire; false: close

  // What the bytes waiting in the socket amount to: `work` for a whole request (or
  // a refusal), `close`, or neither when more must arrive. Used by whoever holds the
  // connection: the loop, or the worker while it is busy.
  struct Step {
    Work work;
    bool close = false;
  };
  Step ReadAvailable();

  void ReadReady();
  // Reads on once the socket is readable, or at once when TLS holds bytes already.
  void WaitForRequest();
  void Dispatch(Work work);
  // Worker thread: runs `work` and what follows at once; returns whether to go on.
  bool RunRequests(Work work);
  void NoteLogin();
  void Finished(bool go_on);
  void LoginDeadlinePassed();
  void Close();

  Server& server_;
  EventLoop& loop_;
  WorkerPool& pool_;
  std::function<void(ServedConnection*)> ended_;
  Connection connection_;
  std::unique_ptr<Session> session_;
  FrameAssembler assembler_;  // the loop's, or the busy worker's
  FdWatch watch_;
  Alarm alarm_;
  std::atomic<bool> logged_in_{false};  // set by the worker once the session is
  bool busy_ = false;                   // a worker holds the session (loop thread)
  bool closing_ = false;                // Close was asked for (loop thread)
  std::atomic<bool> stopping_{false};   // the server stops: no request after this one
  bool ending_ = false;                 // the session's end is under way (loop thread)
};

}  // namespace qorv::server
