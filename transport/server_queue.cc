// The ServerQueue (live descriptors, one process-wide lock) and the ResponderList,
// which this client never fills.
#include <cctype>
#include <cstdint>
#include <list>
#include <mutex>

#include "transport/descriptor.h"

namespace nqrpc {
namespace {

// The live descriptors; every access holds the mutex, so lookups and removals from caller and
// notifier threads do not interleave.
struct ServerQueue {
  std::mutex mutex;
  std::list<ConnectDescr*> nodes;  // appended at the tail
};

ServerQueue& Queue() {
  // Allocated and never deleted, so it is not destroyed at exit while another thread may still
  // reach it.
  static ServerQueue* queue = new ServerQueue;  // lives as long as notifier threads
  return *queue;
}

// Ignores the case of ASCII letters only; bytes 0x80 and above must match exactly, and both texts
// must end together, so "Host" matches "host" but not "host2".
bool SameHost(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

ConnectDescr& DefaultDescr() {
  // Never deleted, like the queue.
  static ConnectDescr* descr = new ConnectDescr;
  return *descr;
}

bool IsValid(const ConnectDescr* cd) {
  if (cd == nullptr) return false;
  ServerQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  for (ConnectDescr* node : queue.nodes) {
    if (node == cd) return true;
  }
  return false;
}

void QueueAdd(ConnectDescr* cd) {
  ServerQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.nodes.push_back(cd);
}

ConnectDescr* QueueFindHost(const char* host) {
  ServerQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  for (ConnectDescr* node : queue.nodes) {
    if (SameHost(node->serverAddress, host)) return node;
  }
  return nullptr;
}

int QueueCount() {
  ServerQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  return static_cast<int>(queue.nodes.size());
}

ConnectDescr* QueueRemoveSameSocket(const ConnectDescr* cd) {
  ServerQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  bool listed = false;
  // cd itself must be listed before its socket is read, so an unlisted pointer is never
  // dereferenced.
  for (ConnectDescr* node : queue.nodes) listed = listed || node == cd;
  if (!listed) return nullptr;
  int socket = cd->requestSocket;
  // Removes the first listed node with the same request socket, which can be a different
  // descriptor than cd.
  for (auto it = queue.nodes.begin(); it != queue.nodes.end(); ++it) {
    if ((*it)->requestSocket == socket) {
      ConnectDescr* cd = *it;
      queue.nodes.erase(it);
      return cd;
    }
  }
  return nullptr;
}

namespace {
std::mutex& ResponderLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
// Nothing in this client adds to the ResponderList; it stays empty.
const std::list<ConnectDescr*> kResponderList;
}  // namespace

bool ResponderListHas(int threadId) {
  std::lock_guard lock(ResponderLock());
  for (ConnectDescr* cd : kResponderList) {
    if (cd->responderThreadId == threadId) return true;
  }
  return false;
}

// Matches the low 32 bits of each descriptor's address against id; over the empty list it returns
// null.
ConnectDescr* ResponderListFind(unsigned id) {
  std::lock_guard lock(ResponderLock());
  for (ConnectDescr* cd : kResponderList) {
    if (static_cast<unsigned>(reinterpret_cast<uintptr_t>(cd)) == id) return cd;
  }
  return nullptr;
}

}  // namespace nqrpc
