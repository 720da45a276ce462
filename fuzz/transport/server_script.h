// Turns a fuzz input into what a server sends: either the bytes as they are (bad
// headers, cut frames) or, mostly, a list of bodies each sent as a proper frame, so
// that the fuzzer spends its time on the messages rather than on the ten digits.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/transport/paired_descr.h"

namespace fuzz {

inline std::string ServerScript(FuzzedDataProvider& provider) {
  if (provider.ConsumeIntegralInRange<int>(0, 7) == 0)
    return provider.ConsumeRemainingBytesAsString();
  std::string bytes;
  while (provider.remaining_bytes() > 0) bytes += Frame(provider.ConsumeRandomLengthString(512));
  return bytes;
}

}  // namespace fuzz
