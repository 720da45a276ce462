// CRC-32 by folding with carry-less multiplication (PCLMULQDQ): four 128-bit lanes
// are folded forward 64 bytes at a time, then folded into one lane, reduced to 64
// bits and brought to 32 bits by Barrett reduction. The constants are powers of x
// modulo the CRC polynomial, bit-reflected:
//   k1 = x^(4*128+32) mod P, k2 = x^(4*128-32) mod P   (fold by 64 bytes)
//   k3 = x^(128+32) mod P,   k4 = x^(128-32) mod P     (fold by 16 bytes)
//   k5 = x^64 mod P; then P itself and mu = floor(x^64 / P) for the reduction.
// The functions carry target attributes so the rest of the library stays baseline
// x86-64 and runs on processors without these instructions.
#include <immintrin.h>

#include "transport/codec/crc32_internal.h"

namespace codec::crc32_internal {
namespace {

#define CODEC_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

alignas(16) constexpr uint64_t kK1K2[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr uint64_t kK3K4[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr uint64_t kK5K0[2] = {0x0163cd6124, 0x0000000000};
alignas(16) constexpr uint64_t kPolyMu[2] = {0x01db710641, 0x01f7011641};

CODEC_CLMUL_TARGET inline __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds `acc` forward over 128 bits with the constants in `k` and adds `next`.
CODEC_CLMUL_TARGET inline __m128i Fold16(__m128i acc, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// REQUIRES: size >= 64 and a multiple of 16.
CODEC_CLMUL_TARGET uint32_t FoldBlocks(uint32_t reg, const unsigned char* p, size_t size) {
  __m128i x1 = Load(p);
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK1K2));
  p += 64;
  size -= 64;

  while (size >= 64) {
    const __m128i x5 = _mm_clmulepi64_si128(x1, k, 0x00);
    const __m128i x6 = _mm_clmulepi64_si128(x2, k, 0x00);
    const __m128i x7 = _mm_clmulepi64_si128(x3, k, 0x00);
    const __m128i x8 = _mm_clmulepi64_si128(x4, k, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k, 0x11);
    x2 = _mm_clmulepi64_si128(x2, k, 0x11);
    x3 = _mm_clmulepi64_si128(x3, k, 0x11);
    x4 = _mm_clmulepi64_si128(x4, k, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), Load(p));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), Load(p + 16));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), Load(p + 32));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), Load(p + 48));
    p += 64;
    size -= 64;
  }

  // Four lanes into one.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK3K4));
  x1 = Fold16(x1, k, x2);
  x1 = Fold16(x1, k, x3);
  x1 = Fold16(x1, k, x4);
  while (size >= 16) {
    x1 = Fold16(x1, k, Load(p));
    p += 16;
    size -= 16;
  }

  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kK5K0));
  x = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, k, 0x00);
  x1 = _mm_xor_si128(x1, x);

  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kPolyMu));
  x = _mm_and_si128(x1, mask32);
  x = _mm_clmulepi64_si128(x, k, 0x10);
  x = _mm_and_si128(x, mask32);
  x = _mm_clmulepi64_si128(x, k, 0x00);
  x1 = _mm_xor_si128(x1, x);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool DetectFolding() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

}  // namespace

bool FoldingSupported() {
  static const bool supported = DetectFolding();
  return supported;
}

uint32_t FoldingRegister(uint32_t reg, const unsigned char* data, size_t size) {
  if (!FoldingSupported() || size < 64) return TableRegister(reg, data, size);
  const size_t bulk = size & ~size_t{15};
  reg = FoldBlocks(reg, data, bulk);
  return TableRegister(reg, data + bulk, size - bulk);
}

}  // namespace codec::crc32_internal
