#include "transport/codec/crc32.h"

#include <array>

#include "transport/codec/crc32_internal.h"

namespace codec {
namespace crc32_internal {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

// Independent lanes of 8-byte words in the braided loop: each lane's register only
// depends on its own previous value, so the lookups of all lanes overlap.
constexpr size_t kLanes = 5;
constexpr size_t kBraidBlock = kLanes * 8;

using Tables = std::array<std::array<uint32_t, 256>, kBraidBlock>;

// Table k gives the register after one byte followed by k zero bytes: table 0 is the
// classic byte-at-a-time table, tables 0..15 serve slicing by 16, and the last eight
// carry a lane's word forward over one braid block.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < kBraidBlock; ++k) {
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 255];
  }
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t Load32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t Load64(const unsigned char* p) {
  return uint64_t{Load32(p)} | uint64_t{Load32(p + 4)} << 32;
}

// Carries a lane's word forward over one block: the XOR, over the word's bytes, of
// each byte's register at the start of the lane's next word.
inline uint32_t AdvanceWord(uint64_t w) {
  constexpr size_t e = kBraidBlock - 1;
  return kTables[e][w & 255] ^ kTables[e - 1][(w >> 8) & 255] ^ kTables[e - 2][(w >> 16) & 255] ^
         kTables[e - 3][(w >> 24) & 255] ^ kTables[e - 4][(w >> 32) & 255] ^
         kTables[e - 5][(w >> 40) & 255] ^ kTables[e - 6][(w >> 48) & 255] ^
         kTables[e - 7][w >> 56];
}

// Runs the register over one 8-byte word (slicing by 8).
inline uint32_t WordRegister(uint32_t reg, uint64_t w) {
  const uint32_t one = static_cast<uint32_t>(w) ^ reg;
  const uint32_t two = static_cast<uint32_t>(w >> 32);
  return kTables[7][one & 255] ^ kTables[6][(one >> 8) & 255] ^ kTables[5][(one >> 16) & 255] ^
         kTables[4][one >> 24] ^ kTables[3][two & 255] ^ kTables[2][(two >> 8) & 255] ^
         kTables[1][(two >> 16) & 255] ^ kTables[0][two >> 24];
}

// Braided CRC over whole blocks: each lane keeps the pending register that belongs
// at the start of its next word; the last block folds the lanes into one register.
// REQUIRES: blocks >= 1.
uint32_t BraidRegister(uint32_t reg, const unsigned char* p, size_t blocks) {
  uint32_t lane[kLanes] = {reg};
  for (size_t b = 1; b < blocks; ++b, p += kBraidBlock) {
    for (size_t j = 0; j < kLanes; ++j) lane[j] = AdvanceWord(Load64(p + 8 * j) ^ lane[j]);
  }
  reg = 0;
  for (size_t j = 0; j < kLanes; ++j) reg = WordRegister(reg, Load64(p + 8 * j) ^ lane[j]);
  return reg;
}

}  // namespace

uint32_t TableRegister(uint32_t reg, const unsigned char* p, size_t size) {
  if (size >= 2 * kBraidBlock) {
    const size_t blocks = size / kBraidBlock;
    reg = BraidRegister(reg, p, blocks);
    p += blocks * kBraidBlock;
    size -= blocks * kBraidBlock;
  }
  while (size >= 16) {
    const uint32_t a = Load32(p) ^ reg;
    const uint32_t b = Load32(p + 4);
    const uint32_t c = Load32(p + 8);
    const uint32_t d = Load32(p + 12);
    reg = kTables[15][a & 255] ^ kTables[14][(a >> 8) & 255] ^ kTables[13][(a >> 16) & 255] ^
          kTables[12][a >> 24] ^ kTables[11][b & 255] ^ kTables[10][(b >> 8) & 255] ^
          kTables[9][(b >> 16) & 255] ^ kTables[8][b >> 24] ^ kTables[7][c & 255] ^
          kTables[6][(c >> 8) & 255] ^ kTables[5][(c >> 16) & 255] ^ kTables[4][c >> 24] ^
          kTables[3][d & 255] ^ kTables[2][(d >> 8) & 255] ^ kTables[1][(d >> 16) & 255] ^
          kTables[0][d >> 24];
    p += 16;
    size -= 16;
  }
  while (size-- > 0) reg = kTables[0][(reg ^ *p++) & 255] ^ (reg >> 8);
  return reg;
}

}  // namespace crc32_internal

namespace {

// Below this the folding set-up costs more than it saves.
constexpr size_t kFoldingMinimum = 64;

const bool kUseFolding = crc32_internal::FoldingSupported();

}  // namespace

uint32_t Crc32UpdateTable(uint32_t crc, const void* data, size_t size) {
  return ~crc32_internal::TableRegister(~crc, static_cast<const unsigned char*>(data), size);
}

uint32_t Crc32UpdateFolding(uint32_t crc, const void* data, size_t size) {
  return ~crc32_internal::FoldingRegister(~crc, static_cast<const unsigned char*>(data), size);
}

bool Crc32FoldingAvailable() {
  return crc32_internal::FoldingSupported();
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (kUseFolding && size >= kFoldingMinimum) {
    return ~crc32_internal::FoldingRegister(~crc, bytes, size);
  }
  return ~crc32_internal::TableRegister(~crc, bytes, size);
}

}  // namespace codec
