// The event notifier: a second connection to the server's notification port, read by
// one thread per descriptor that hands event lines to the caller's sink.
#include "transport/notifier.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "transport/errors.h"
#include "transport/event_names.h"
#include "transport/notifier_policy.h"
#include "transport/notifier_wait.h"
#include "transport/tcp_connect.h"
#include "transport/tls_channel.h"
#include "transport/trace_line.h"

namespace nqrpc {
namespace {

// Set while one notifier thread of the process hands an event to its sink.
std::atomic<bool> g_notifierBusy{false};

constexpr size_t kFirstBufferSize = 5;
constexpr size_t kMaxWideText = 1024;
// No event line is this long: a stream that never ends its line is not kept in
// memory without limit, but delivered as it is, as a line cut by the connection's end.
constexpr size_t kMaxUnfinishedLine = 64 * 1024;

struct ReceiveFailed {};

// One read of the notification stream (through TLS when `tls` is set); throws
// ReceiveFailed, with the socket code kept in `cd`, when the stream has ended.
size_t ReceiveSome(ConnectDescr* cd, int fd, TlsChannel* tls, char* data, size_t size) {
  errno = 0;
  ssize_t n = tls != nullptr ? tls->Read(data, size) : ::recv(fd, data, size, 0);
  if (n > 0) return static_cast<size_t>(n);
  const bool ended = tls != nullptr ? errno == 0 : n == 0;
  cd->lastNotifierError = ended ? platform::kWsaConnectionReset : platform::SocketErrorFromErrno(errno);
  throw ReceiveFailed{};
}

// What is waiting to be read without blocking: decrypted bytes over TLS (a partial
// record on the socket would block), the socket's count otherwise.
size_t Waiting(int fd, TlsChannel* tls) {
  if (tls != nullptr) return static_cast<size_t>(tls->Pending());
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) return 0;
  return static_cast<size_t>(waiting);
}

// Everything the server has sent so far: one read, then whatever else is waiting.
void ReceiveBatch(ConnectDescr* cd, int fd, TlsChannel* tls, std::vector<char>& buffer,
                  std::string& batch) {
  size_t used = ReceiveSome(cd, fd, tls, buffer.data(), buffer.size());
  for (size_t waiting = Waiting(fd, tls); waiting > 0; waiting = Waiting(fd, tls)) {
    if (buffer.size() < used + waiting) buffer.resize(used + waiting);
    used += ReceiveSome(cd, fd, tls, buffer.data() + used, waiting);
  }
  batch.assign(buffer.data(), used);
  NQR_TRACE("nqRPC:nqrReceiveNotificationMessage: %s ", batch.c_str());
}

void WaitWhilePaused(ConnectDescr* cd) {
  while (cd->notifierState.load() == NotifierState::kPaused) {
    NQR_TRACE("Notifier PAUSED");
    cd->pauseEvent.WaitFor(NotifierWaitMs(kPausedWaitMs));
  }
}

int AnsiCodePage() {
  static const int codePage = platform::CurrentLocale().ansiCodePage;
  return codePage;
}

void Deliver(ConnectDescr* cd, const std::string& line) {
  INotificationSink* sink = cd->sink;
  if (sink == nullptr) return;
  size_t tab = line.find('\t');
  if (tab == std::string::npos) {
    WaitWhilePaused(cd);
    sink->OnEvent(nqrTranslateEvent(line.c_str()));
    return;
  }
  std::string name = line.substr(0, tab);
  std::string rest = line.substr(tab + 1);
  int codePage = 0;
  size_t second = rest.find('\t');
  if (second != std::string::npos) {
    codePage = std::atoi(rest.c_str() + second + 1);
    rest.resize(second);
  }
  std::wstring text = platform::MultiByteToWide(rest, codePage == 0 ? AnsiCodePage() : codePage);
  if (text.size() > kMaxWideText) text.resize(kMaxWideText);
  WaitWhilePaused(cd);
  int code = nqrTranslateEvent(name.c_str());
  while (sink->OnEventText(code, text.c_str()) == 0) {
    NQR_TRACE("Event not accepted; Server Explorer busy!");
    NotifierSleep(kRefusedRetryMs);
  }
}

// Hands the complete lines of `batch` to the sink and leaves an unfinished last line
// in it: TCP may cut a line anywhere, and its rest comes with a later batch.
void HandleBatch(ConnectDescr* cd, std::string& batch) {
  std::vector<std::string> delivered;  // at most three lines of this batch
  const NotifierPolicy& policy = kNotifierPolicy;
  for (size_t newline = batch.find('\n'); newline != std::string::npos;
       newline = batch.find('\n')) {
    std::string line = batch.substr(0, newline);
    batch.erase(0, newline + 1);
    if (policy.skipQuietEvents && (line == "newactivity" || line == "newconnection")) {
      NQR_TRACE("nqRPC:nqrAdminClientNotifier: Skipped Event: %s", line.c_str());
      continue;
    }
    if (policy.dropDuplicates) {
      bool seen = false;
      for (const std::string& earlier : delivered) seen = seen || earlier == line;
      if (seen) {
        NQR_TRACE("nqRPC:nqrAdminClientNotifier: Duplicate Event: %s", line.c_str());
        continue;
      }
    }
    if (policy.serialiseDeliveries) {
      while (g_notifierBusy.exchange(true)) {
        NQR_TRACE("nqRPC:nqrAdminClientNotifier: Notifier blocked");
        NotifierSleep(kBlockedWaitMs);
      }
    }
    Deliver(cd, line);
    if (policy.dropDuplicates && delivered.size() < 3) delivered.push_back(line);
    if (policy.serialiseDeliveries) g_notifierBusy = false;
    NotifierSleep(kAfterDeliveryMs);
  }
}

void NotifierThread(ConnectDescr* cd, std::shared_ptr<std::atomic<bool>> started) {
  NQR_TRACE("nqRPC:nqrAdminClientNotifier: starting up");
  // The pause event exists before the starter returns, so that a remote call made
  // right after the start already holds events back.
  cd->pauseEvent.Reset();
  cd->hasPauseEvent = true;
  cd->notifierState = NotifierState::kRunning;
  *started = true;
  int code = 0;
  const int port = cd->notificationPort & 0xFFFF;
  int fd = ConnectTcp(cd->serverAddress, port, code);
  // A TLS session's notifications come over TLS too, checked as its requests were.
  std::unique_ptr<TlsChannel> tls;
  std::string tlsFailure;
  if (fd >= 0 && cd->tls.enabled) {
    tls = TlsChannel::Open(fd, cd->serverAddress, port, cd->tls, tlsFailure);
    if (!tls) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    // Leave the descriptor as if no notifier had been started, so that nqrDisconnect
    // removes it, unless a stopper came first: it left the descriptor to this thread,
    // as it does to a running notifier. All of it happens under the lock that a
    // stopper holds for its writes and nqrDisconnect takes before it removes the
    // descriptor, so neither side touches `cd` after the other has let it go.
    bool stopperCame;
    {
      std::lock_guard lock(cd->notifierSocketLock);
      // The error text first: a caller that sees the notifier gone finds it set.
      if (tlsFailure.empty()) {
        SetError(cd, 0);
      } else {
        SetError(cd, 0, tlsFailure.c_str());
      }
      stopperCame = !cd->notifierThread.exchange(false);
      cd->notifierState = NotifierState::kStopped;
    }
    if (stopperCame) nqrServerQueueDel(cd);
    return;
  }
  if (!cd->notificationToken.empty()) {
    std::string line = cd->notificationToken + "\n";
    // A failed send shows as a failed receive below, like any broken connection.
    if (tls) {
      tls->WriteAll(line.data(), line.size());
    } else {
      for (size_t sent = 0; sent < line.size();) {
        ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
  }
  bool stopped;
  {
    std::lock_guard lock(cd->notifierSocketLock);
    cd->notifierSocket = fd;
    stopped = cd->notifierState.load() == NotifierState::kStopped;  // stopped while connecting
  }
  NQR_TRACE("nqRPC:ConnectDescr: Connected to %s:%d", cd->serverAddress.c_str(), port);
  cd->notifierConnected = 1;
  cd->reservedCounter = 0;
  NQR_TRACE("nqRPC:nqrAdminClientNotifier: Connected OK");
  NQR_TRACE("nqRPC:nqrAdminClientNotifier: Processing notifications...");
  std::vector<char> buffer(kFirstBufferSize);
  std::string batch;
  std::string unfinished;  // the start of a line whose line feed has not come yet
  std::unique_lock<std::recursive_mutex> ending(DescriptorEndLock(), std::defer_lock);
  try {
    while (!stopped) {
      ReceiveBatch(cd, fd, tls.get(), buffer, batch);
      if (cd->notifierState.load() == NotifierState::kStopped) break;
      unfinished += batch;
      HandleBatch(cd, unfinished);
      if (unfinished.size() > kMaxUnfinishedLine) {
        Deliver(cd, unfinished);
        unfinished.clear();
      }
    }
  } catch (const ReceiveFailed&) {
    ending.lock();
    // A stopper shuts the socket down under this lock after its own writes to `cd`
    // (the error text, the sink's "InvalidSocket"): taking it orders ours after them.
    { std::lock_guard lock(cd->notifierSocketLock); }
    NQR_TRACE("nqRPC:nqrAdminClientNotifier: catch  exception... ERR:%d",
              cd->lastNotifierError.load());
    // The server ended the stream after a last line without its line feed: that
    // line is all it will send. A caller that stopped the notifier wants no more.
    if (!unfinished.empty() && cd->notifierState.load() != NotifierState::kStopped) Deliver(cd, unfinished);
    if (cd->sink != nullptr && cd->connected.load() != 0) {
      platform::SetLastError(cd->lastNotifierError.load());
      SetError(cd, 0);
    }
  }
  if (!ending.owns_lock()) ending.lock();
  // A call under way (it pauses the notifier) still reads and writes `cd`: it is
  // woken by the end of the request connection and removes the descriptor itself.
  const bool callUnderWay = cd->notifierState.load() == NotifierState::kPaused;
  cd->notifierThread = false;
  cd->notifierState = NotifierState::kStopped;
  cd->notifierConnected = 0;
  if (cd->sink != nullptr && cd->connected.load() != 0) {
    TellInvalidSocket(cd);
    cd->hasPauseEvent = false;
  }
  tls.reset();
  {
    std::lock_guard lock(cd->notifierSocketLock);
    ::close(cd->notifierSocket.exchange(kNoSocket));
  }
  if (callUnderWay) {
    cd->notifierLeftItToCall = true;
    ::shutdown(cd->requestSocket, SHUT_RDWR);
  } else {
    nqrServerQueueDel(cd);
  }
  NQR_TRACE("nqRPC:nqrAdminClientNotifier: Exiting");
}

}  // namespace

std::recursive_mutex& DescriptorEndLock() {
  static auto* lock = new std::recursive_mutex;  // never destroyed: detached threads use it
  return *lock;
}

void TellInvalidSocket(ConnectDescr* cd) {
  INotificationSink* sink = cd->sink;
  if (sink != nullptr && !cd->invalidSocketTold.exchange(true)) {
    sink->OnEvent(kNqrEventInvalidSocket);
  }
}

void EnableNotifier(ConnectDescr* cd, bool resume) {
  if (!cd->notifierThread.load() || !cd->hasPauseEvent.load()) return;
  NQR_TRACE("nqRPC:nqrEnableNotifier: %d ", resume ? 1 : 0);
  if (resume) {
    cd->notifierState = NotifierState::kRunning;
    cd->pauseEvent.Set();
  } else {
    cd->notifierState = NotifierState::kPaused;
    cd->pauseEvent.Reset();
  }
}

}  // namespace nqrpc

using namespace nqrpc;

extern "C" int nqrTranslateEvent(const char* name) {
  if (name == nullptr) return kNqrEventUnknown;
  for (const nqr::EventName& entry : nqr::kEventNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.code;
  }
  return kNqrEventUnknown;
}

extern "C" int nqrInitAdminClientNotifier(ConnectDescr* cd, INotificationSink* sink) {
  NQR_TRACE("nqRPC:nqrInitAdminClientNotifier: starting up");
  if (!IsValid(cd) || sink == nullptr) {
    SetError(IsValid(cd) ? cd : &DefaultDescr(), kMsgNotifierBadArguments);
    return 0;
  }
  cd->sink = sink;
  if (cd->connected.load() == 0) {
    SetError(cd, kMsgNotConnected, "nqRPC:nqrInitAdminClientNotifier");
    return 0;
  }
  if (nqrCall(cd, "nqrOpenNotificationPort", nullptr) == 0) return 0;
  int port = 0;
  if (!cd->cursor.NextInt(port)) {
    SetError(cd, kMsgNoMoreArguments);
    return 0;
  }
  cd->notificationPort = port;
  std::string token;
  cd->notificationToken = cd->cursor.NextString(token) ? token : std::string();
  cd->reservedCounter = 0;
  cd->notifierState = NotifierState::kStopped;
  cd->invalidSocketTold = false;
  auto started = std::make_shared<std::atomic<bool>>(false);
  try {
    cd->notifierThread = true;
    std::thread(NotifierThread, cd, started).detach();
  } catch (const std::system_error& error) {
    cd->notifierThread = false;
    platform::SetLastError(platform::kErrorNotEnoughMemory);
    SetError(cd, 0);
    return 0;
  }
  while (!started->load()) NotifierSleep(kStartPollMs);
  NQR_TRACE("nqrInitAdminClientNotifier: notification thread started OK");
  return 1;
}

extern "C" int nqrTerminateNotifier(ConnectDescr* cd) {
  if (cd == nullptr) {
    cd = &DefaultDescr();
  } else if (!IsValid(cd)) {
    return 0;
  }
  {
    // Every write here happens under the lock, so a notifier thread that ends at the
    // same time sees either all of them or none before it destroys `cd`.
    std::lock_guard lock(cd->notifierSocketLock);
    if (!cd->notifierThread.load() || cd->notifierState.load() == NotifierState::kStopped) return 0;
    NQR_TRACE("nqRPC:nqrTerminateNotifier: Terminating event notifier...");
    cd->notifierState = NotifierState::kStopped;
    cd->notifierThread = false;
    // Ends the thread's receive; the thread closes the socket and destroys `cd`.
    int fd = cd->notifierSocket.load();
    if (fd != kNoSocket) ::shutdown(fd, SHUT_RDWR);
  }
  NQR_TRACE("nqRPC:nqrTerminateNotifier: event notifier terminated");
  return 1;
}
