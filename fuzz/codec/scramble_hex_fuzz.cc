// Hex decoding and unscrambling of any text, plus round trips that get past the
// scrambler: the fuzzer's bytes are scrambled first (with its key and padding), then
// a fuzzer-chosen byte of the result may be changed before unscrambling. The two
// checksum paths must agree on every input and every split.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transport/codec/crc32.h"
#include "transport/codec/hex.h"
#include "transport/codec/scrambler.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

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
      Check(bytes.size() <= text.size() / 2);
      Check(codec::ToHex(bytes) == Upper(text.substr(0, 2 * bytes.size())));
      std::string plain = "untouched";
      if (!codec::UnscrambleHex(text, plain)) Check(plain.empty());
      break;
    }
    case 1: {  // scrambled bytes from outside
      std::string plain = "untouched";
      if (codec::Unscramble(text, plain, key)) {
        Check(text.size() % 8 == 1 && text.size() >= 9);
        Check(plain.size() < text.size());
      } else {
        Check(plain.empty());
      }
      break;
    }
    case 2: {  // our own scrambled form, perhaps with one byte changed
      std::string scrambled = codec::Scramble(text, key, &Padding);
      Check(scrambled.size() == codec::ScrambledSize(text.size()));
      std::string plain;
      Check(codec::Unscramble(scrambled, plain, key));
      Check(plain == text);
      if (flipMask != 0) {
        scrambled[flip % scrambled.size()] ^= static_cast<char>(flipMask);
        plain = "untouched";
        if (!codec::Unscramble(scrambled, plain, key)) Check(plain.empty());
      }
      std::string hex = codec::ScrambleToHex(text, &Padding);
      Check(hex.size() == 2 * codec::ScrambledSize(text.size()));
      Check(codec::UnscrambleHex(hex, plain) && plain == text);
      break;
    }
    case 3: {  // both checksum paths, whole and in two pieces
      uint32_t whole = codec::Crc32UpdateTable(0, text.data(), text.size());
      size_t cut = text.empty() ? 0 : flip % (text.size() + 1);
      uint32_t pieces = codec::Crc32UpdateTable(0, text.data(), cut);
      pieces = codec::Crc32UpdateTable(pieces, text.data() + cut, text.size() - cut);
      Check(whole == pieces);
      Check(codec::Crc32(text) == whole);
      if (codec::Crc32FoldingAvailable()) {
        uint32_t folded = codec::Crc32UpdateFolding(0, text.data(), cut);
        folded = codec::Crc32UpdateFolding(folded, text.data() + cut, text.size() - cut);
        Check(folded == whole);
      }
      break;
    }
  }
  return 0;
}
