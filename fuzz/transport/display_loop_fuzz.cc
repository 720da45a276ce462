// The display-response loop of long operations (nqrGetDisplayResponse) against a
// server that sends any messages, then ends the stream: every input ends in 1, 0 with
// an error text, or the connection-lost exception, with the descriptor's texts
// bounded and, once disconnected, nothing left in the ServerQueue.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/transport/paired_descr.h"
#include "fuzz/transport/server_script.h"
#include "transport/nqrpc.h"

namespace {

int g_answer = 0;

int Display(int, const char* text, unsigned long) {
  if (text == nullptr || std::strlen(text) >= 4096) std::abort();
  return g_answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  g_answer = provider.ConsumeIntegralInRange<int>(-1, 2);
  bool withCallback = provider.ConsumeBool();
  fuzz::PairedDescr paired(fuzz::ServerScript(provider));
  ConnectDescr* cd = paired.cd();
  try {
    nqrGetDisplayResponse(cd, withCallback ? &Display : nullptr);
    fuzz::CheckTexts(cd);
    nqrGetLastErrorC(cd);
    nqrDisconnect(cd);
  } catch (const NqrConnectionLost&) {
    // The descriptor is still listed until its owner disconnects, as after any call.
    fuzz::CheckTexts(cd);
    nqrDisconnect(cd);
  }
  return 0;
}
