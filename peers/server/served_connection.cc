#include "peers/server/served_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <cerrno>
#include <chrono>

#include "peers/server/request.h"
#include "peers/server/server.h"
#include "peers/server/worker_pool.h"

namespace qorv::server {
namespace {

// Reads per wake-up before the loop turns to other connections.
constexpr int kReadsPerWake = 16;
// How long a worker that has answered looks for the same client's next request.
constexpr int kNextRequestWaitMs = 2;
// How long a stopping server lets a request under way finish (a client in the middle
// of a file transfer, say) before its connection is cut. Below the service's stop
// timeout, so the stop stays clean.
constexpr auto kStopGrace = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

// The answer to every request a plain client sends to the TLS port.
constexpr char kPlainOnTlsPort[] =
    "0~~This port of the server accepts TLS connections only: switch TLS on for this "
    "server in the client's settings, or use the server's plain port";

}  // namespace

ServedConnection::ServedConnection(Server& server, EventLoop& loop, WorkerPool& pool, int fd,
                                   uint64_t id, std::function<void(ServedConnection*)> ended,
                                   const TlsContext* tls)
    : server_(server),
      loop_(loop),
      pool_(pool),
      ended_(std::move(ended)),
      connection_(fd, tls),
      session_(std::make_unique<Session>(server, connection_, id)),
      assembler_(server.options().pre_login_body_limit),
      watch_(loop, fd),
      alarm_(loop) {}

void ServedConnection::Start() {
  auto login_time = std::chrono::milliseconds(server_.options().login_timeout_ms);
  connection_.SetDeadline(Clock::now() + login_time);
  alarm_.Set(login_time, [self = shared_from_this()] { self->LoginDeadlinePassed(); });
  watch_.OnReadable([self = shared_from_this()] { self->ReadReady(); });
}

void ServedConnection::Shutdown() {
  stopping_ = true;
  if (!busy_) return Close();
  // The request under way is answered first; Finished then closes.
  closing_ = true;
  alarm_.Set(kStopGrace, [self = shared_from_this()] { self->connection_.Shutdown(); });
}

void ServedConnection::LoginDeadlinePassed() {
  if (!logged_in_) Close();
}

ServedConnection::Step ServedConnection::ReadAvailable() {
  for (int i = 0; i < kReadsPerWake; ++i) {
    std::span<char> space = assembler_.Space();
    ssize_t n = connection_.TryReceive(space.data(), space.size());
    if (n < 0) return {};
    if (n == 0) return {nullptr, true};
    switch (assembler_.Commit(static_cast<size_t>(n))) {
      case FrameAssembler::Status::kNeedMore:
        continue;
      case FrameAssembler::Status::kFrame:
        if (connection_.plain_on_tls_port()) {
          assembler_.TakeBody();
          return {[](Session& session) { return session.SendFrame(kPlainOnTlsPort); }};
        }
        return {[body = assembler_.TakeBody()](Session& session) {
          return ServeRequest(session, body);
        }};
      case FrameAssembler::Status::kTooLarge:
        // After login the body is read and dropped and the connection goes on;
        // before login the refusal ends it at once.
        if (logged_in_) {
          assembler_.SkipBody();
          continue;
        }
        [[fallthrough]];
      case FrameAssembler::Status::kSkipped:
        return {[announced = assembler_.announced()](Session& session) {
          return RefuseTooLarge(session, announced);
        }};
      case FrameAssembler::Status::kBadHeader:
        return {nullptr, true};
    }
  }
  return {};
}

void ServedConnection::ReadReady() {
  if (closing_) return;
  Step step = ReadAvailable();
  if (step.close) return Close();
  if (step.work) return Dispatch(std::move(step.work));
  WaitForRequest();
}

void ServedConnection::WaitForRequest() {
  if (connection_.HasBuffered()) {
    loop_.Post([self = shared_from_this()] { self->ReadReady(); });
  } else {
    watch_.OnReadable([self = shared_from_this()] { self->ReadReady(); });
  }
}

void ServedConnection::Dispatch(Work work) {
  busy_ = true;
  if (logged_in_) alarm_.Cancel();  // the idle limit starts again after the reply
  bool posted = pool_.Post([self = shared_from_this(), work = std::move(work)]() mutable {
    bool go_on = self->RunRequests(std::move(work));
    // The loop keeps the only reference: the connection is never destroyed here.
    EventLoop& loop = self->loop_;
    loop.Post([self = std::move(self), go_on] { self->Finished(go_on); });
  });
  if (!posted) {
    busy_ = false;
    Close();
  }
}

bool ServedConnection::RunRequests(Work work) {
  for (;;) {
    if (!work(*session_)) return false;
    if (stopping_) return false;  // answered; the server is stopping
    NoteLogin();
    if (!logged_in_ && connection_.DeadlinePassed()) return false;
    // A client waiting on its reply sends its next request within microseconds; a
    // worker with nothing else queued looks for it briefly before handing back.
    if (pool_.HasQueued()) return true;
    pollfd waiting{connection_.fd(), POLLIN, 0};
    if (!connection_.HasBuffered() && poll(&waiting, 1, kNextRequestWaitMs) <= 0) return true;
    Step step = ReadAvailable();
    if (step.close) return false;
    if (!step.work) return true;  // a request still arriving: the loop waits for it
    work = std::move(step.work);
  }
}

void ServedConnection::NoteLogin() {
  if (logged_in_ || !session_->logged_in()) return;
  logged_in_ = true;
  connection_.SetDeadline(Clock::time_point::max());
  connection_.SetWaitLimit(server_.options().idle_limit_ms);
  assembler_.set_limit(server_.options().max_request_body);
}

void ServedConnection::Finished(bool go_on) {
  busy_ = false;
  if (closing_ || !go_on) return Close();
  if (!logged_in_) {
    if (connection_.DeadlinePassed()) return Close();
  } else {
    alarm_.Set(std::chrono::milliseconds(server_.options().idle_limit_ms),
               [self = shared_from_this()] { self->Close(); });
  }
  WaitForRequest();
}

void ServedConnection::Close() {
  closing_ = true;
  if (busy_) {
    connection_.Shutdown();  // the worker's reads and writes fail; Finished closes
    return;
  }
  if (ending_) return;
  ending_ = true;
  watch_.Cancel();
  alarm_.Cancel();
  // The session's end may touch the store (sections given back, state dropped): on
  // a worker, never on the loop.
  auto end = [self = shared_from_this()]() mutable {
    self->session_.reset();
    EventLoop& loop = self->loop_;
    loop.Post([self = std::move(self)] { self->ended_(self.get()); });
  };
  if (!pool_.Post(end)) end();
}

}  // namespace qorv::server
