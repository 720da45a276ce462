#include "transport/codec/crc32.h"

#include <array>

#include "transport/codec/crc32_internal.h"

namespace codec {
namespace crc32_internal {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

using Tables = std::array<std::array<uint32_t, 256>, 16>;

// Table 0 is the classic byte-at-a-time table; table k advances a byte that sits k
// positions further from the end of a 16-byte group.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < 16; ++k) {
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 255];
  }
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t Load32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t TableRegister(uint32_t reg, const unsigned char* p, size_t size) {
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
