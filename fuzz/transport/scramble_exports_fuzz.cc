// The transport's scrambling exports with callers' buffers of exactly the documented
// size (heap blocks, so one byte more is an ASan report): the bounded forms with any
// size, the unbounded ones with the room their contracts promise.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/check.h"
#include "transport/nqrpc.h"

namespace {

size_t Scrambled(size_t n) {
  return 8 * (n / 8 + 1) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  int room = provider.ConsumeIntegralInRange<int>(-1, 300);
  std::string key = provider.ConsumeRandomLengthString(8);
  std::string text = provider.ConsumeRemainingBytesAsString();
  const char* c = text.c_str();  // stops at the first NUL, as a C caller's text does
  size_t length = std::strlen(c);

  // Hex text from outside into a bounded buffer.
  std::unique_ptr<char[]> bounded(new char[room > 0 ? room : 1]);
  int n = nqrHexToBinAndDecryptN(c, room > 0 ? bounded.get() : nullptr, room);
  FUZZ_CHECK(n == -1 || (n >= 0 && n < room && bounded[n] == '\0'));
  n = nqrEnCryptAndConvToHexN(c, room > 0 ? bounded.get() : nullptr, room);
  FUZZ_CHECK(n == -1 || (n >= 0 && n < room && bounded[n] == '\0'));

  // The unbounded hex form: the plain text is never longer than half the hex.
  std::unique_ptr<char[]> plain(new char[length / 2 + 1]);
  n = nqrHexToBinAndDecrypt(c, plain.get());
  FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) <= length / 2);

  // Raw bytes, any length, with the caller's key.
  std::unique_ptr<char[]> out(new char[Scrambled(text.size())]);
  int outLen = -1;
  nqrDeCrypt(text.data(), static_cast<int>(text.size()), out.get(), &outLen, key.c_str());
  FUZZ_CHECK(outLen >= 0 && static_cast<size_t>(outLen) < Scrambled(text.size()));
  nqrEnCrypt(text.data(), static_cast<int>(text.size()), out.get(), &outLen, key.c_str());
  FUZZ_CHECK(static_cast<size_t>(outLen) == Scrambled(text.size()));
  std::unique_ptr<char[]> back(new char[Scrambled(outLen)]);
  int backLen = -1;
  FUZZ_CHECK(nqrDeCrypt(out.get(), outLen, back.get(), &backLen, key.c_str()) == 1);
  FUZZ_CHECK(backLen == static_cast<int>(text.size()) &&
             std::memcmp(back.get(), text.data(), text.size()) == 0);
  return 0;
}
