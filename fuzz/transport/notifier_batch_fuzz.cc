// The event notifier against a notification port that sends any bytes, in pieces the
// fuzzer sizes, then closes: the notifier thread splits the batches into event lines,
// converts their texts from the code page a line names, hands them to the sink, and
// ends with "InvalidSocket" and its descriptor removed from the ServerQueue.
#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/transport/paired_descr.h"
#include "transport/nqrpc.h"
#include "transport/testing_hooks.h"

namespace {

class Sink : public INotificationSink {
 public:
  int OnEventText(int code, const wchar_t* text) override {
    if (text == nullptr || std::wcslen(text) > 1024 || code < 0 || code > 25) std::abort();
    events.fetch_add(1);
    return 1;
  }
  void OnEvent(int code) override {
    if (code < 0 || code > 25) std::abort();
    if (code == kNqrEventInvalidSocket) invalidSocket = true;
    events.fetch_add(1);
  }
  std::atomic<int> events{0};
  std::atomic<bool> invalidSocket{false};
};

int g_listener = -1;
int g_port = 0;

void Listen() {
  g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(g_listener, 4) != 0 ||
      ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("notification listener");
    std::abort();
  }
  g_port = ntohs(address.sin_port);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Listen();
  nqrpc::testing::SetNotifierWaitDivisor(1000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<std::string> pieces;
  while (provider.remaining_bytes() > 0) pieces.push_back(provider.ConsumeRandomLengthString(256));

  Sink sink;
  {
    fuzz::PairedDescr paired(fuzz::Frame("1~~" + std::to_string(g_port)));
    if (nqrInitAdminClientNotifier(paired.cd(), &sink) != 1) std::abort();
    int fd = ::accept(g_listener, nullptr, nullptr);
    if (fd < 0) std::abort();
    for (const std::string& piece : pieces) {
      if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
    }
    ::close(fd);
    // The notifier thread ends on the closed stream and removes its descriptor.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (nqrGetNrOfMadeConnections() != 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        std::fprintf(stderr, "the notifier did not end after its stream closed\n");
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (!sink.invalidSocket) std::abort();
  return 0;
}
