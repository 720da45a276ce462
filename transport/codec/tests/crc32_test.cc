/*
 * Checks that Crc32, Crc32Update and its table and folding forms give the same checksum. They are
 * compared on known values, on every short length and alignment, and across pieces of any size
 * chained through the running value.
 */
#include "transport/codec/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace codec {
namespace {

std::vector<unsigned char> RandomBytes(size_t size, uint32_t seed) {
  // A fixed seed gives every run the same bytes, so a failure repeats.
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(generator());
  return bytes;
}

// 100000 bytes of a fixed pattern, long enough for every path's bulk loop.
std::string Pattern() {
  std::string bytes(100000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 300) % 251);
  return bytes;
}

TEST(Crc32Test, KnownValues) {
  struct Case {
    std::string bytes;
    uint32_t crc;
  };
  const Case kCases[] = {
      {Pattern(), 0x7016FA7Bu},
      {"", 0},
      {"abc", 891568578u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1000, '\0'), 0x060B1780u},
  };
  // Each entry point, starting from 0, must give the expected value; empty input gives 0.
  for (const Case& c : kCases) {
    EXPECT_EQ(Crc32(c.bytes), c.crc) << c.bytes.size();
    EXPECT_EQ(Crc32UpdateTable(0, c.bytes.data(), c.bytes.size()), c.crc);
    EXPECT_EQ(Crc32UpdateFolding(0, c.bytes.data(), c.bytes.size()), c.crc);
  }
}

// Every length 0..1000 at every alignment within 16 bytes, starting from a nonzero
// checksum so the seeding of the folding path is covered too.
TEST(Crc32Test, FoldingMatchesTableAtAllLengthsAndAlignments) {
  if (!Crc32FoldingAvailable()) GTEST_SKIP() << "no carry-less multiplication on this CPU";
  const auto bytes = RandomBytes(1100, 1);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 1000; ++length) {
      // Multiplying by the length gives each length its own starting checksum, nonzero except at
      // length 0.
      const uint32_t seed = static_cast<uint32_t>(length * 2654435761u);
      ASSERT_EQ(Crc32UpdateFolding(seed, bytes.data() + offset, length),
                Crc32UpdateTable(seed, bytes.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
  // One mebibyte runs the folding loop far past the 1000-byte cases.
  const auto big = RandomBytes(1 << 20, 2);
  EXPECT_EQ(Crc32UpdateFolding(0, big.data(), big.size()),
            Crc32UpdateTable(0, big.data(), big.size()));
}

TEST(Crc32Test, PiecesGiveTheSameAsOneCall) {
  const auto bytes = RandomBytes(200000, 3);
  const uint32_t whole = Crc32(bytes.data(), bytes.size());
  EXPECT_EQ(whole, Crc32UpdateTable(0, bytes.data(), bytes.size()));
  std::mt19937 generator(4);
  for (int round = 0; round < 20; ++round) {
    uint32_t crc = 0;
    size_t at = 0;
    while (at < bytes.size()) {
      // A piece can be 0 bytes, which must leave the running value unchanged; the last piece is
      // cut to what is left.
      const size_t piece = std::min<size_t>(generator() % 70000, bytes.size() - at);
      crc = Crc32Update(crc, bytes.data() + at, piece);
      at += piece;
    }
    EXPECT_EQ(crc, whole) << "round " << round;
  }
  // The file transfer's 16384-byte pieces.
  uint32_t crc = 0;
  // 200000 bytes make twelve full pieces and a last one of 200000 - 196608 = 3392 bytes.
  for (size_t at = 0; at < bytes.size(); at += 16384) {
    crc = Crc32Update(crc, bytes.data() + at, std::min<size_t>(16384, bytes.size() - at));
  }
  EXPECT_EQ(crc, whole);
}

}  // namespace
}  // namespace codec
