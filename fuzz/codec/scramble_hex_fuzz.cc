// Hex decoding and unscrambling of any text, plus round trips that get past the
// scrambler: the fuzzer's bytes are scrambled first (with its key and padding), then
// a fuzzer-chosen byte of the result may be changed before unscrambling. The two
// checksum paths must agree on every input and every split.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "transport/codec/crc32.h"
#include "transport/codec/hex.h"
#include "transport/codec/scrambler.h"

namespace {

int g_padding = 0;
int Padding() {
  return g_padding++;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  int mode = provider.ConsumeIntegralInRange<int>(0, 3);
  g_padding = provider.ConsumeIntegral<uint8_t>();
  std::string key = provider.ConsumeRandomLengthString(8);
  size_t flip = provider.ConsumeIntegral<uint16_t>();
  uint8_t flipMask = provider.ConsumeIntegral<uint8_t>();
  std::string text = provider.ConsumeRemainingBytesAsString();

  switch (mode) {
    case 0: {  // hex text from outside
      std::string bytes = codec::FromHex(text);
      FUZZ_CHECK(bytes.size() <= text.size() / 2);
      FUZZ_CHECK(codec::ToHex(bytes) == Upper(text.substr(0, 2 * bytes.size())));
      std::string plain = "untouched";
      if (!codec::UnscrambleHex(text, plain)) FUZZ_CHECK(plain.empty());
      break;
    }
    case 1: {  // scrambled bytes from outside
      std::string plain = "untouched";
      if (codec::Unscramble(text, plain, key)) {
        FUZZ_CHECK(text.size() % 8 == 1 && text.size() >= 9);
        FUZZ_CHECK(plain.size() < text.size());
      } else {
        FUZZ_CHECK(plain.empty());
      }
      break;
    }
    case 2: {  // our own scrambled form, perhaps with one byte changed
      std::string scrambled = codec::Scramble(text, key, &Padding);
      FUZZ_CHECK(scrambled.size() == codec::ScrambledSize(text.size()));
      std::string plain;
      FUZZ_CHECK(codec::Unscramble(scrambled, plain, key));
      FUZZ_CHECK(plain == text);
      if (flipMask != 0) {
        scrambled[flip % scrambled.size()] ^= static_cast<char>(flipMask);
        plain = "untouched";
        if (!codec::Unscramble(scrambled, plain, key)) FUZZ_CHECK(plain.empty());
      }
      std::string hex = codec::ScrambleToHex(text, &Padding);
      FUZZ_CHECK(hex.size() == 2 * codec::ScrambledSize(text.size()));
      FUZZ_CHECK(codec::UnscrambleHex(hex, plain) && plain == text);
      break;
    }
    case 3: {  // both checksum paths, whole and in two pieces
      uint32_t whole = codec::Crc32UpdateTable(0, text.data(), text.size());
      size_t cut = text.empty() ? 0 : flip % (text.size() + 1);
      uint32_t pieces = codec::Crc32UpdateTable(0, text.data(), cut);
      pieces = codec::Crc32UpdateTable(pieces, text.data() + cut, text.size() - cut);
      FUZZ_CHECK(whole == pieces);
      FUZZ_CHECK(codec::Crc32(text) == whole);
      if (codec::Crc32FoldingAvailable()) {
        uint32_t folded = codec::Crc32UpdateFolding(0, text.data(), cut);
        folded = codec::Crc32UpdateFolding(folded, text.data() + cut, text.size() - cut);
        FUZZ_CHECK(folded == whole);
      }
      break;
    }
  }
  return 0;
}
