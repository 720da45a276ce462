// A name list (a count, then that many names) in a server's reply to
// "nqcGetListOfBackups": into an array the stub allocates, or into the caller's array
// of exactly maxNames entries (a heap block, so one entry more is an ASan report).
// Whatever the reply, the names stored can be freed and nothing leaks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "clientstub/nqclient.h"
#include "fuzz/check.h"
#include "fuzz/transport/paired_descr.h"
#include "transport/nqrpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  int maxNames = provider.ConsumeIntegralInRange<int>(-1, 20);
  bool callerArray = maxNames > 0 && provider.ConsumeBool();
  std::string reply = provider.ConsumeRemainingBytesAsString();
  fuzz::PairedDescr paired(fuzz::Frame(reply));
  ConnectDescr* cd = paired.cd();

  std::unique_ptr<char*[]> own;
  char** list = nullptr;
  if (callerArray) {
    own.reset(new char*[maxNames]());
    list = own.get();
  }
  int count = 0;  // left as it is when the call fails before the list
  try {
    nqcGetListOfBackups(cd, "user", maxNames, &list, &count);
  } catch (const NqrConnectionLost&) {
  }
  FUZZ_CHECK(count >= 0 && count <= (maxNames > 0 ? maxNames : 0));
  for (int i = 0; i < count; ++i) FUZZ_CHECK(list[i] != nullptr && std::strlen(list[i]) < 260);
  nqcFreeNameList(count, list);
  if (!callerArray) nqcFreeNameList(-1, list);
  fuzz::CheckTexts(cd);
  nqrDisconnect(cd);
  return 0;
}
