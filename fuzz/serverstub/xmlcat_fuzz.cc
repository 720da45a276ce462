// The report merge (xmlcat) on two report files from outside: any content, cut
// anywhere, merges or fails with 0; never a crash or a read past a line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/scratch_folder.h"
#include "serverstub/nqserver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::string first = provider.ConsumeRandomLengthString(4096);
  std::string second = provider.ConsumeRemainingBytesAsString();
  std::string target = fuzz::WriteScratchFile("report.xml", first);
  std::string other = fuzz::WriteScratchFile("second.xml", second);
  xmlcat(target.c_str(), other.c_str());
  return 0;
}
