/*
 * Tests the Blowfish tables and cipher, the scrambled wire format and the hex helpers. The
 * hand-built test redoes the chaining with Blowfish to pin the exact bytes. The other cases check
 * lengths, the count byte, padding, key handling, the refusal of malformed input and calls from
 * several threads.
 */
#include "transport/codec/scrambler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "transport/codec/blowfish.h"
#include "transport/codec/hex.h"

namespace codec {
namespace {

// A padding source that always gives 'B', so scrambled output is repeatable.
int FixedB() {
  return 'B';
}
int HighValue() {
  return 200;
}  // a negative signed byte: becomes 'A'

// Pins the first and last words of P and the first word of each S table, plus the last word of the
// fourth.
TEST(BlowfishTest, TablesAreThePiDigits) {
  EXPECT_EQ(kBlowfishInitP[0], 0x243F6A88u);
  EXPECT_EQ(kBlowfishInitP[1], 0x85A308D3u);
  EXPECT_EQ(kBlowfishInitP[17], 0x8979FB1Bu);
  EXPECT_EQ(kBlowfishInitS[0][0], 0xD1310BA6u);
  EXPECT_EQ(kBlowfishInitS[1][0], 0x4B7A70E9u);
  EXPECT_EQ(kBlowfishInitS[2][0], 0xE93D5A68u);
  EXPECT_EQ(kBlowfishInitS[3][0], 0x3A39CE37u);
  EXPECT_EQ(kBlowfishInitS[3][255], 0x3AC372E6u);
}

// The published ECB known answers (key, plaintext, ciphertext as big-endian hex).
// Their key schedule runs over every table word, so a wrong word anywhere fails them.
TEST(BlowfishTest, KnownAnswers) {
  struct Case {
    const char* key;
    uint32_t plain[2];
    uint32_t cipher[2];
  };
  const Case kCases[] = {
      {"0000000000000000", {0x00000000, 0x00000000}, {0x4EF99745, 0x6198DD78}},
      {"FFFFFFFFFFFFFFFF", {0xFFFFFFFF, 0xFFFFFFFF}, {0x51866FD5, 0xB85ECB8A}},
      {"3000000000000000", {0x10000000, 0x00000001}, {0x7D856F9A, 0x613063F2}},
      {"1111111111111111", {0x11111111, 0x11111111}, {0x2466DD87, 0x8B963C9D}},
      {"0123456789ABCDEF", {0x11111111, 0x11111111}, {0x61F9C380, 0x2281B096}},
      {"1111111111111111", {0x01234567, 0x89ABCDEF}, {0x7D0CC630, 0xAFDA1EC7}},
      {"FEDCBA9876543210", {0x01234567, 0x89ABCDEF}, {0x0ACEAB0F, 0xC6A0A28D}},
  };
  // Each case is encrypted and then decrypted in place, so both directions are checked against the
  // same pair.
  for (const Case& c : kCases) {
    const Blowfish cipher(FromHex(c.key));
    uint32_t left = c.plain[0];
    uint32_t right = c.plain[1];
    cipher.Encrypt(left, right);
    EXPECT_EQ(left, c.cipher[0]) << c.key;
    EXPECT_EQ(right, c.cipher[1]) << c.key;
    cipher.Decrypt(left, right);
    EXPECT_EQ(left, c.plain[0]) << c.key;
    EXPECT_EQ(right, c.plain[1]) << c.key;
  }
  // A key word is the same as the four-byte key it is made of.
  const Blowfish by_word(0x11111111u);
  uint32_t left = 0x01234567;
  uint32_t right = 0x89ABCDEF;
  by_word.Encrypt(left, right);
  EXPECT_EQ(left, 0x7D0CC630u);
  EXPECT_EQ(right, 0xAFDA1EC7u);
}

TEST(ScramblerTest, KeyWord) {
  EXPECT_EQ(kFixedKey.size(), 14u);
  EXPECT_EQ(KeyWord(""), 0x546B5F39u);  // "Tk_9"
  EXPECT_EQ(KeyWord(kFixedKey), 0x546B5F39u);
  // Key bytes count as unsigned, the first one most significant; "ab" fills the two missing low
  // bytes with 0.
  EXPECT_EQ(KeyWord("\xFF\x01\x02\x03zz"), 0xFF010203u);
  EXPECT_EQ(KeyWord("ab"), 0x61620000u);
}

// The wire format built by hand from the cipher: chaining start encrypted, each
// block XORed with the chain value then encrypted, halves little-endian, count byte.
TEST(ScramblerTest, MatchesTheWireFormatBuiltByHand) {
  const std::string plain = "Password1";  // one full block and one real byte
  const std::string scrambled = Scramble(plain, {}, &FixedB);
  // Nine bytes make two blocks and a count byte: 8 * (9 / 8 + 1) + 1 = 17.
  ASSERT_EQ(scrambled.size(), 17u);
  // Seven 'B' bytes pad the second block, which holds one real byte.
  const std::string padded = plain + "BBBBBBB";

  const Blowfish cipher(0x546B5F39u);
  uint32_t chain_left = 0x6C2E91D4;
  uint32_t chain_right = 0x00A3B75E;
  // The chain start is encrypted once before the first block is mixed in.
  cipher.Encrypt(chain_left, chain_right);
  // Reads the four bytes at `at` as a little-endian word, the order of each block half on the
  // wire.
  auto le = [](const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
  };
  for (size_t block = 0; block < 2; ++block) {
    chain_left ^= le(padded, 8 * block);
    chain_right ^= le(padded, 8 * block + 4);
    // The encrypted block is both the output and the chain value for the next block.
    cipher.Encrypt(chain_left, chain_right);
    EXPECT_EQ(le(scrambled, 8 * block), chain_left) << block;
    EXPECT_EQ(le(scrambled, 8 * block + 4), chain_right) << block;
  }
  // 9 % 8 = 1 real byte in the last block, so the count byte is 2.
  EXPECT_EQ(scrambled.back(), '\x02');
}

TEST(ScramblerTest, LengthsCountByteAndRoundTrips) {
  struct Case {
    size_t length;
    size_t scrambled;
    char count;
  };
  // The count byte is length % 8 + 1, so length 8 gives 1 and a whole extra block of padding.
  // Length 100 gives 8 * 13 + 1 = 105 bytes and count 5.
  const Case kCases[] = {{0, 9, 1},  {1, 9, 2},   {7, 9, 8},    {8, 17, 1},
                         {9, 17, 2}, {16, 25, 1}, {100, 105, 5}};
  for (const Case& c : kCases) {
    std::string plain;
    for (size_t i = 0; i < c.length; ++i) plain.push_back(static_cast<char>(i * 37 + 1));
    const std::string scrambled = Scramble(plain);
    ASSERT_EQ(scrambled.size(), c.scrambled) << c.length;
    EXPECT_EQ(ScrambledSize(c.length), c.scrambled);
    EXPECT_EQ(scrambled.back(), c.count) << c.length;
    // Starting from "junk" shows that success replaces `out` rather than appending to it.
    std::string back = "junk";
    ASSERT_TRUE(Unscramble(scrambled, back)) << c.length;
    EXPECT_EQ(back, plain) << c.length;

    const std::string hex = ScrambleToHex(plain);
    EXPECT_EQ(hex.size(), 2 * c.scrambled);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    ASSERT_TRUE(UnscrambleHex(hex, back));
    EXPECT_EQ(back, plain);
  }
}

TEST(ScramblerTest, RandomPaddingDiffersButBothUnscramble) {
  const std::string a = Scramble("password");
  const std::string b = Scramble("password");
  // "password" fills the first block exactly, so the first cipher block matches. The second block
  // holds only random padding, and the test expects it to differ between the calls.
  EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
  EXPECT_NE(a.substr(8, 8), b.substr(8, 8));
  std::string back;
  ASSERT_TRUE(Unscramble(a, back));
  EXPECT_EQ(back, "password");
  ASSERT_TRUE(Unscramble(b, back));
  EXPECT_EQ(back, "password");
}

// Claiming seven bytes of the last block shows the padding after "abc".
TEST(ScramblerTest, PaddingStaysPrintable) {
  struct Case {
    RandomSource random;
    const char* padding;
  };
  const Case kCases[] = {{&FixedB, "BBBB"}, {&HighValue, "AAAA"}};
  for (const Case& c : kCases) {
    std::string scrambled = Scramble("abc", {}, c.random);
    // Count 8 keeps seven bytes of the last block: "abc" and four padding bytes.
    scrambled.back() = 8;
    std::string back;
    ASSERT_TRUE(Unscramble(scrambled, back));
    EXPECT_EQ(back, std::string("abc") + c.padding);
  }
}

TEST(ScramblerTest, OnlyTheFirstFourKeyBytesCount) {
  const std::string a = Scramble("secret text", "Tk_9", &FixedB);
  EXPECT_EQ(Scramble("secret text", "Tk_9 anything else", &FixedB), a);
  // The empty key means kFixedKey, which also begins with "Tk_9".
  EXPECT_EQ(Scramble("secret text", {}, &FixedB), a);
  // Changing one byte within the first four changes the result.
  EXPECT_NE(Scramble("secret text", "Tk_8", &FixedB), a);
  std::string back;
  // Unscrambling also needs only the same first four bytes.
  ASSERT_TRUE(Unscramble(a, back, "Tk_9zzz"));
  EXPECT_EQ(back, "secret text");
}

TEST(ScramblerTest, LowerCaseHexIsAccepted) {
  std::string hex = ScrambleToHex("Admin-Pass");
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string back;
  ASSERT_TRUE(UnscrambleHex(hex, back));
  EXPECT_EQ(back, "Admin-Pass");
}

TEST(ScramblerTest, MalformedInputGivesEmptyResult) {
  const std::string good = Scramble("x");
  std::string bad_count = good;
  bad_count.back() = 0x10;  // low four bits 0
  std::string too_big = good;
  too_big.back() = 9 + 16;  // low four bits 9
  // Each of these is refused: empty input, lengths that are not 8 * B + 1, a lone block without
  // its count byte, one extra byte, and both bad count bytes.
  const std::string kCases[] = {
      "",     std::string(8, 'a'), std::string(10, 'a'), good.substr(0, 8), good + "x", bad_count,
      too_big};
  for (const std::string& scrambled : kCases) {
    std::string out = "junk";
    EXPECT_FALSE(Unscramble(scrambled, out)) << scrambled.size();
    EXPECT_EQ(out, "");
  }
  std::string out = "junk";
  // "zz" is not a hex pair, so it yields no bytes and fails as a zero-length value.
  EXPECT_FALSE(UnscrambleHex("zz", out));
  EXPECT_EQ(out, "");
}

// Each call builds its own key schedule and chain value: threads at once give the
// results of calls one after another.
TEST(ScramblerTest, ConcurrentCallsAgreeWithSequentialOnes) {
  const std::string plain = "concurrent password 0123456789";
  const std::string expected = Scramble(plain, "Key1", &FixedB);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // Four threads each scramble and unscramble 50 times; any result unlike the reference computed
  // beforehand counts as a mismatch.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        std::string back;
        if (Scramble(plain, "Key1", &FixedB) != expected) ++mismatches;
        if (!Unscramble(expected, back, "Key1") || back != plain) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(HexTest, Conversions) {
  // Output is upper case; input of either case is read.
  EXPECT_EQ(ToHex(std::string("\x00\x01\xAB\xff", 4)), "0001ABFF");
  struct Case {
    const char* hex;
    std::string bytes;
  };
  const Case kCases[] = {
      {"0001abFF", std::string("\x00\x01\xAB\xff", 4)},
      {"4142G3", "AB"},  // stops at the first pair holding a non-hex character
      {"414", "A"},      // an odd last character is ignored
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(FromHex(c.hex), c.bytes) << c.hex;
}

}  // namespace
}  // namespace codec
