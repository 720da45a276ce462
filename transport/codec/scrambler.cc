/*
 * Scrambles text with Blowfish in a chained block mode. The key is reduced to one word, and the
 * chain starts as the encrypted start constants. Each 8-byte block is XORed into the chain and
 * encrypted; the result is both the output and the next chain value. The plain text is padded with
 * random printable bytes to whole blocks, and a last byte records how many bytes of the final
 * block are real, which Unscramble uses to cut the padding off. The hex variants use the default
 * key.
 */
#include "transport/codec/scrambler.h"

#include <cstdlib>

#include "transport/codec/blowfish.h"
#include "transport/codec/hex.h"

namespace codec {
namespace {

// Block halves are little-endian words: left from bytes 0..3, right from 4..7.
uint32_t LoadLittle(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLittle(uint32_t v, char* p) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
  p[2] = static_cast<char>(v >> 16);
  p[3] = static_cast<char>(v >> 24);
}

// A padding byte: the random value as a signed byte; below 32 (so also 128..255)
// becomes 'A', which keeps padding within 32..127.
char PaddingByte(RandomSource random) {
  // A random value in 128..255 is negative as a signed char, so it also falls below 32.
  const auto value = static_cast<signed char>(random());
  return value < 32 ? 'A' : static_cast<char>(value);
}

}  // namespace

uint32_t KeyWord(std::string_view key) {
  if (key.empty()) key = kFixedKey;
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Takes the first four key bytes big-endian, with a shorter key padded with zero bytes at the
    // low end: "ab" gives 0x61620000.
    word = (word << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return word;
}

std::string Scramble(std::string_view plain, std::string_view key, RandomSource random) {
  if (random == nullptr) random = &std::rand;
  const Blowfish cipher(KeyWord(key));
  uint32_t chain_left = kChainStartLeft;
  uint32_t chain_right = kChainStartRight;
  cipher.Encrypt(chain_left, chain_right);

  // There is always at least one padding byte: 5 plain bytes give one block with 3 padding bytes,
  // and 8 give two blocks, the second all padding.
  const size_t blocks = plain.size() / 8 + 1;
  std::string out(ScrambledSize(plain.size()), '\0');
  unsigned char block[8];
  for (size_t b = 0; b < blocks; ++b) {
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = 8 * b + i;
      block[i] = static_cast<unsigned char>(at < plain.size() ? plain[at] : PaddingByte(random));
    }
    chain_left ^= LoadLittle(block);
    chain_right ^= LoadLittle(block + 4);
    cipher.Encrypt(chain_left, chain_right);
    StoreLittle(chain_left, &out[8 * b]);
    StoreLittle(chain_right, &out[8 * b + 4]);
  }
  // The number of real bytes in the last block plus one, so 1..8: 5 plain bytes give 6, and 8 give
  // 1.
  out.back() = static_cast<char>(plain.size() % 8 + 1);
  return out;
}

bool Unscramble(std::string_view scrambled, std::string& out, std::string_view key) {
  out.clear();
  // Only a text of 8 * blocks + 1 bytes can be scrambled output, and the low four bits of its last
  // byte must give 1..8.
  if (scrambled.size() < 9 || scrambled.size() % 8 != 1) return false;
  const unsigned last_count = static_cast<unsigned char>(scrambled.back()) & 15u;
  if (last_count < 1 || last_count > 8) return false;

  const Blowfish cipher(KeyWord(key));
  uint32_t chain_left = kChainStartLeft;
  uint32_t chain_right = kChainStartRight;
  cipher.Encrypt(chain_left, chain_right);

  const size_t blocks = scrambled.size() / 8;
  const auto* in = reinterpret_cast<const unsigned char*>(scrambled.data());
  out.resize(8 * blocks);
  for (size_t b = 0; b < blocks; ++b) {
    const uint32_t cipher_left = LoadLittle(in + 8 * b);
    const uint32_t cipher_right = LoadLittle(in + 8 * b + 4);
    uint32_t left = cipher_left;
    uint32_t right = cipher_right;
    cipher.Decrypt(left, right);
    StoreLittle(left ^ chain_left, &out[8 * b]);
    StoreLittle(right ^ chain_right, &out[8 * b + 4]);
    // The chain takes the previous ciphertext, not the decrypted block, matching what Scramble
    // chained.
    chain_left = cipher_left;
    chain_right = cipher_right;
  }
  // A 17-byte text gives two blocks; a count of 6 keeps 8 + 5 = 13 bytes.
  out.resize(8 * (blocks - 1) + last_count - 1);
  return true;
}

std::string ScrambleToHex(std::string_view plain, RandomSource random) {
  return ToHex(Scramble(plain, {}, random));
}

bool UnscrambleHex(std::string_view hex, std::string& out) {
  // FromHex stops at a bad pair, so a damaged hex text usually fails the size check here.
  return Unscramble(FromHex(hex), out, {});
}

}  // namespace codec
