// The connection descriptor and the process-wide lists that hold descriptors.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "transport/codec/argument_cursor.h"
#include "transport/manual_reset_event.h"
#include "transport/tls_channel.h"
#include "transport/nqrpc.h"

inline constexpr int kNoSocket = -1;

// What the notifier thread of a connection is doing.
enum class NotifierState : int32_t { kStopped = 0, kRunning = 1, kPaused = 2 };

// Fields in the product's order and sizes. Fields shared with the notifier thread are
// atomic; the rest belong to the one remote call running on the descriptor.
struct ConnectDescr {
  ConnectDescr();
  ~ConnectDescr();  // closes the request socket
  ConnectDescr(const ConnectDescr&) = delete;
  ConnectDescr& operator=(const ConnectDescr&) = delete;

  char serverVersion[20] = {};
  char errorText[264] = {};
  int32_t reservedCounter = 0;
  std::string scratchReply;
  std::string lastReply;
  std::atomic<int32_t> connected{0};
  int32_t reserved1 = 0;
  std::string serverAddress;
  int32_t notificationPort = 0;
  // The one-time token the server gave with the port ("" from older servers): the
  // first line the notifier sends, so the server knows the connection is ours.
  std::string notificationToken;
  std::atomic<bool> notifierThread{false};  // a notifier thread is recorded
  std::atomic<NotifierState> notifierState{NotifierState::kStopped};
  std::atomic<int32_t> notifierConnected{0};
  std::atomic<bool> hasPauseEvent{false};
  nqrpc::ManualResetEvent pauseEvent;
  std::vector<std::string> stringArray;
  INotificationSink* sink = nullptr;
  codec::ArgumentCursor cursor;
  int requestSocket = kNoSocket;
  std::atomic<int> notifierSocket{kNoSocket};
  std::mutex notifierSocketLock;  // shutdown by a stopper vs close by the notifier thread
  std::atomic<int32_t> lastNotifierError{0};
  std::atomic<bool> invalidSocketTold{false};  // the sink has heard "InvalidSocket"
  // The notifier ended while a call was under way and left the descriptor to it.
  std::atomic<bool> notifierLeftItToCall{false};
  int32_t serverCodePage = -1;
  int32_t responderThreadId = 0;
  int32_t reserved2 = 0;
  unsigned char connectionParams[1460] = {};
  // TLS, when the administrator set it up for this host: the setting, and the
  // channel over the request socket (null: plain). The notifier thread keeps the
  // channel over its own socket.
  nqrpc::TlsSettings tls;
  std::unique_ptr<nqrpc::TlsChannel> requestTls;
};

namespace nqrpc {

// The descriptor that is never connected; failures without a descriptor of their own
// (a failed connect) put their error text here.
ConnectDescr& DefaultDescr();

// True when `cd` is in the ServerQueue (a known "Server ID").
bool IsValid(const ConnectDescr* cd);

// Appends `cd` (ownership passes to the queue).
void QueueAdd(ConnectDescr* cd);

// The listed descriptor whose server address equals `host` without regard to case,
// or null.
ConnectDescr* QueueFindHost(const char* host);

int QueueCount();

// When `cd` is listed: unlinks the first listed descriptor whose request socket
// equals cd's and returns it (the caller destroys it). Otherwise null.
ConnectDescr* QueueRemoveSameSocket(const ConnectDescr* cd);

// Lookups in the ResponderList, which this client never fills: false and null.
bool ResponderListHas(int threadId);
ConnectDescr* ResponderListFind(unsigned id);

}  // namespace nqrpc
