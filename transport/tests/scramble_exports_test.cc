// The scrambling entry points: lengths, round trips, the key word, hex in either case,
// and the bounded forms.
#include "transport/nqrpc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Scrambled length is whole 8-byte blocks plus one count byte, and there is always at least one
// block more than plain/8: 0→9, 7→9, 8→17, 20→25.
struct LengthCase {
  int plain;
  int scrambled;
};
class ScrambledLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ScrambledLength, IsBlocksAndACountByte) {
  std::string plain(GetParam().plain, 'p');
  char out[64];
  int length = -1;
  EXPECT_EQ(nqrEnCrypt(plain.data(), GetParam().plain, out, &length, ""), 1);
  EXPECT_EQ(length, GetParam().scrambled);
  // The last byte is plain%8+1; for 20 bytes that is 20%8+1 = 5.
  EXPECT_EQ(out[length - 1], static_cast<char>(GetParam().plain % 8 + 1));
  char back[64];
  int backLength = -1;
  // Scrambled with the empty key form and unscrambled with the null key form; the test expects
  // both to give the same plain text back.
  EXPECT_EQ(nqrDeCrypt(out, length, back, &backLength, nullptr), 1);
  EXPECT_EQ(std::string(back, backLength), plain);
  char hex[160];
  // Hex takes two characters per scrambled byte, so 25 bytes give 50.
  EXPECT_EQ(nqrEnCryptAndConvToHex(plain.c_str(), hex), 2 * GetParam().scrambled);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScrambledLength,
                         ::testing::Values(LengthCase{0, 9}, LengthCase{7, 9}, LengthCase{8, 17},
                                           LengthCase{20, 25}));

// Here the length is both input and output: 6 plain bytes become 9, and a terminator follows at
// index 9.
TEST(ScrambleExports, FixedKeyFormsAddATerminator) {
  char scrambled[64];
  int length = 6;
  EXPECT_EQ(nqrEncrypt("secret", scrambled, &length), 1);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(scrambled[9], '\0');
  char plain[64];
  EXPECT_EQ(nqrDecrypt(scrambled, plain, &length), 1);
  EXPECT_EQ(length, 6);
  EXPECT_STREQ(plain, "secret");
}

TEST(ScrambleExports, HexRoundTripInEitherCase) {
  char hex[128];
  nqrEnCryptAndConvToHex("pass word", hex);
  // Lowering every character shows the reverse conversion accepts lower-case hex.
  for (char* c = hex; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(*c));
  char plain[64];
  EXPECT_EQ(nqrHexToBinAndDecrypt(hex, plain), 9);
  EXPECT_STREQ(plain, "pass word");
}

// Both calls reseed srand with the same value, so any rand() draws match; the keys share only
// "Keys", and equal output means the later key bytes have no effect.
TEST(ScrambleExports, OnlyTheFirstFourKeyBytesCount) {
  srand(5);
  char a[32];
  int la = 0;
  nqrEnCrypt("12345678", 8, a, &la, "Keys-one");
  srand(5);
  char b[32];
  int lb = 0;
  nqrEnCrypt("12345678", 8, b, &lb, "Keys-two");
  ASSERT_EQ(la, lb);
  EXPECT_EQ(std::memcmp(a, b, la), 0);
}

TEST(ScrambleExports, MalformedScrambledInputIsRejected) {
  char out[32] = "x";
  int length = -1;
  // A failed unscramble resets the length to 0; odd-length hex fails and leaves an empty string.
  EXPECT_EQ(nqrDeCrypt("12345678", 8, out, &length, ""), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(nqrHexToBinAndDecrypt("ABC", out), 0);
  EXPECT_STREQ(out, "");
}

TEST(ScrambleExports, BoundedFormsNeverOverflow) {
  char hex[84];
  // "short" is 5 bytes → 9 scrambled → 18 hex characters.
  EXPECT_EQ(nqrEnCryptAndConvToHexN("short", hex, sizeof hex), 18);
  char plain[4];
  // The buffer must hold the 5 characters plus a terminator; on -1 the output is emptied.
  EXPECT_EQ(nqrHexToBinAndDecryptN(hex, plain, sizeof plain), -1);  // "short" needs 6
  EXPECT_STREQ(plain, "");
  char fits[6];
  EXPECT_EQ(nqrHexToBinAndDecryptN(hex, fits, sizeof fits), 5);
  EXPECT_STREQ(fits, "short");
  std::string longPassword(40, 'x');  // 49 scrambled bytes, 98 hex characters
  EXPECT_EQ(nqrEnCryptAndConvToHexN(longPassword.c_str(), hex, sizeof hex), -1);
  EXPECT_STREQ(hex, "");
  // 39 bytes → 5 blocks + 1 = 41 bytes → 82 hex, and with the terminator that fits the 84-byte
  // buffer.
  EXPECT_EQ(nqrEnCryptAndConvToHexN(std::string(39, 'x').c_str(), hex, sizeof hex), 82);
}

}  // namespace
