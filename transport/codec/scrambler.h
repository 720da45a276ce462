// Scrambling of passwords and other sensitive values: Blowfish (64-bit blocks, 16
// rounds, standard initial tables) keyed by one 32-bit key word, with chaining from a
// fixed start value, little-endian block halves, random padding and a trailing count
// byte. The server applies the same rules, so every detail is wire format.
#ifndef TRANSPORT_CODEC_SCRAMBLER_H_
#define TRANSPORT_CODEC_SCRAMBLER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codec {

// The key every caller of this system uses: "Tk_905Shadow", a line feed and a tab.
inline constexpr std::string_view kFixedKey{"Tk_905Shadow\n\t", 14};

// Left and right halves of the chaining start value.
inline constexpr uint32_t kChainStartLeft = 0x6C2E91D4;
inline constexpr uint32_t kChainStartRight = 0x00A3B75E;

// Source of padding bytes; called once per padding byte. The default is std::rand.
using RandomSource = int (*)();

// The key word: the first four bytes of `key`, most significant first; only these
// bytes influence the result. An empty key means kFixedKey. Missing bytes of a key
// shorter than four count as 0.
uint32_t KeyWord(std::string_view key);

// Length of the scrambled form of n bytes: 8 * (n / 8 + 1) + 1.
inline constexpr size_t ScrambledSize(size_t n) {
  return 8 * (n / 8 + 1) + 1;
}

// Scrambles `plain` with `key` (empty: the fixed key). The result always has
// ScrambledSize(plain.size()) bytes: cipher blocks, then the count byte r + 1
// (r = plain.size() % 8). Padding bytes come from `random`, kept within 32..127.
std::string Scramble(std::string_view plain, std::string_view key = {},
                     RandomSource random = nullptr);

// Unscrambles. Returns false with `out` emptied when the length is not 8 * B + 1
// (B >= 1) or the count byte's low four bits are not 1..8.
bool Unscramble(std::string_view scrambled, std::string& out, std::string_view key = {});

// Scrambles `plain` with the fixed key and returns the upper-case hex form,
// 2 * ScrambledSize(plain.size()) characters.
std::string ScrambleToHex(std::string_view plain, RandomSource random = nullptr);

// Converts hex text (either case; stops at the first non-hex pair) to bytes and
// unscrambles them with the fixed key. False, `out` emptied, when they do not form a
// valid scrambled value.
bool UnscrambleHex(std::string_view hex, std::string& out);

}  // namespace codec

#endif  // TRANSPORT_CODEC_SCRAMBLER_H_
