// The restore loop of the server-administration stub (nqsRestore) against a server
// that accepts the call and then sends any messages: display messages, overwrite
// prompts, "quit", "quit_false", junk. Ends in 1, 0 with an error text or the
// connection-lost exception; no overrun of the stub's message buffers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/transport/paired_descr.h"
#include "fuzz/transport/server_script.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace {

int g_answer = 0;

int Display(int, const char* text, unsigned long) {
  if (text == nullptr || std::strlen(text) >= 1024) std::abort();
  return g_answer;
}

int Overwrite(const char* file) {
  if (file == nullptr || std::strlen(file) >= 1024) std::abort();
  return g_answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  g_answer = provider.ConsumeIntegralInRange<int>(0, 1);
  std::string reply = provider.ConsumeBool() ? "1" : provider.ConsumeRandomLengthString(16);
  fuzz::PairedDescr paired(fuzz::Frame(reply) + fuzz::ServerScript(provider));
  ConnectDescr* cd = paired.cd();
  try {
    nqsRestore(cd, "user~~C:\\restore", &Display, &Overwrite);
    fuzz::CheckTexts(cd);
    nqrDisconnect(cd);
  } catch (const NqrConnectionLost&) {
    fuzz::CheckTexts(cd);
    nqrDisconnect(cd);
  }
  return 0;
}
