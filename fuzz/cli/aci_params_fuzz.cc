// The client-deployment parameter file from outside: any content gives either the
// parameters or one error text, never a crash; and the remote name of any path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/aci_params.h"
#include "fuzz/check.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string path = fuzz::WriteScratchFile("ACIParams.ini", bytes);
  cli::AciParameters params;
  std::string error;
  bool ok = cli::ReadAciParameters(path, params, error);
  FUZZ_CHECK(ok || !error.empty());

  // The first line as a client-list path.
  std::string_view first = bytes.substr(0, bytes.find('\n'));
  std::string remote = cli::AciRemoteName(first);
  FUZZ_CHECK(remote.size() <= first.size());
  return 0;
}
