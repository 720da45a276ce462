// Known answers of the password hashing primitives (FIPS 180-4, RFC 4231, RFC 7914).
#include "peers/server/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace qorv::server {
namespace {

// Lowercase hex, high nibble first: byte 0xab gives "ab".
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Views the digest's bytes as chars so both overloads share one encoder.
std::string Hex(const Digest& d) {
  return Hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

TEST(Sha256, KnownAnswers) {
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // One million 'a' bytes run across many 64-byte blocks in one call.
  EXPECT_EQ(Hex(Sha256(std::string(1000000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, IncrementalEqualsWhole) {
  std::string text(300, 'x');
  // The splits sit around the 64-byte block size: an empty first part, one byte, just before, at
  // and after a block boundary, and a split inside the fourth block.
  for (size_t split : {0u, 1u, 63u, 64u, 65u, 200u}) {
    Sha256Context context;
    context.Update(std::string_view(text).substr(0, split));
    context.Update(std::string_view(text).substr(split));
    EXPECT_EQ(context.Finish(), Sha256(text)) << split;
  }
}

TEST(Sha256, HmacRfc4231Case2) {
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Sha256, Pbkdf2Rfc7914) {
  // One iteration with 64 bytes of output needs two 32-byte PBKDF2 blocks, so the block counter is
  // checked as well as the hash.
  EXPECT_EQ(Hex(Pbkdf2Sha256("passwd", "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

}  // namespace
}  // namespace qorv::server
