/*
 * Computes SHA-256 with a context that keeps input until a 64-byte block is full, then feeds each
 * full block to Compress. Finish pads a copy of the context, so the original can keep taking
 * input. HmacKey absorbs the padded key into an inner and an outer context once. HmacSha256 and
 * every PBKDF2 iteration then copy those two contexts instead of hashing the key again.
 */
#include "peers/server/sha256.h"

#include <algorithm>
#include <cstring>

namespace qorv::server {
namespace {

// One constant per round; round i of Compress adds kK[i] into t1.
constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Right rotation. Every caller passes n between 2 and 25, so neither shift reaches 32, which would
// be undefined for a 32-bit value.
uint32_t Rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Mixes one 64-byte block into state. It expands the block to 64 words, runs 64 rounds on copies
// of the eight state words, and adds the results back modulo 2^32.
void Compress(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  // The first 16 words are the block read four bytes at a time, with the most significant byte
  // first.
  for (int i = 0; i < 16; ++i) {
    w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
           (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
    uint32_t ch = (e & f) ^ (~e & g);
    uint32_t t1 = h + s1 + ch + kK[i] + w[i];
    uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
    uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = s0 + maj;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

Sha256Context::Sha256Context()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Completes any partial block first, and returns early if the new bytes still leave it short of
// 64. Whole blocks are then compressed straight from the input, and the rest (under 64 bytes) is
// kept. Example: 10 bytes buffered plus 130 new bytes: 54 complete the buffer, 64 go straight
// through Compress, and 12 stay buffered.
void Sha256Context::Update(std::string_view data) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  size_t size = data.size();
  // Counts every byte ever added, padding of a copy included; Finish reads it before padding to
  // get the message length.
  total_ += size;
  if (buffered_ > 0) {
    size_t take = std::min(size, size_t{64} - buffered_);
    std::memcpy(buffer_ + buffered_, bytes, take);
    buffered_ += take;
    bytes += take;
    size -= take;
    if (buffered_ < 64) return;
    Compress(state_, buffer_);
    buffered_ = 0;
  }
  for (; size >= 64; bytes += 64, size -= 64) Compress(state_, bytes);
  std::memcpy(buffer_, bytes, size);
  buffered_ = size;
}

Digest Sha256Context::Finish() const {
  Sha256Context copy = *this;
  uint64_t bits = total_ * 8;
  uint8_t pad[72] = {0x80};
  // Pads to 56 bytes modulo 64, which leaves room for the 8-byte length. Example: with 20 bytes
  // buffered, 36 bytes of padding are added. With 60 buffered, 60 are added, and 60+60+8 spills
  // into a second block of 128 bytes. The pad array is large enough for the largest case, 64
  // bytes.
  size_t pad_size = (buffered_ < 56 ? 56 : 120) - buffered_;
  copy.Update(std::string_view(reinterpret_cast<const char*>(pad), pad_size));
  uint8_t length[8];
  // The message length in bits, with the most significant byte first.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  copy.Update(std::string_view(reinterpret_cast<const char*>(length), 8));
  Digest digest;
  // The digest is the eight state words, each written with the most significant byte first.
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<uint8_t>(copy.state_[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(copy.state_[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(copy.state_[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(copy.state_[i]);
  }
  return digest;
}

Digest Sha256(std::string_view data) {
  Sha256Context context;
  context.Update(data);
  return context.Finish();
}

namespace {

std::string_view View(const Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// The keyed inner and outer states, computed once per key.
struct HmacKey {
  // Keys over 64 bytes are replaced by their 32-byte digest. Every key ends up zero-padded to one
  // 64-byte block.
  explicit HmacKey(std::string_view key) {
    uint8_t block[64] = {};
    if (key.size() > 64) {
      Digest hashed = Sha256(key);
      std::memcpy(block, hashed.data(), hashed.size());
    } else {
      std::memcpy(block, key.data(), key.size());
    }
    uint8_t inner_pad[64], outer_pad[64];
    for (int i = 0; i < 64; ++i) {
      inner_pad[i] = block[i] ^ 0x36;
      outer_pad[i] = block[i] ^ 0x5c;
    }
    // Each context has absorbed exactly one full block, so nothing is left buffered and Mac only
    // copies them.
    inner.Update(std::string_view(reinterpret_cast<const char*>(inner_pad), 64));
    outer.Update(std::string_view(reinterpret_cast<const char*>(outer_pad), 64));
  }
  Digest Mac(std::string_view message) const {
    Sha256Context in = inner;
    in.Update(message);
    Sha256Context out = outer;
    // The outer hash is taken over the 32 raw digest bytes of the inner hash.
    out.Update(View(in.Finish()));
    return out.Finish();
  }
  Sha256Context inner, outer;
};

}  // namespace

Digest HmacSha256(std::string_view key, std::string_view message) {
  return HmacKey(key).Mac(message);
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                         size_t length) {
  HmacKey key(password);
  std::string result;
  // Each block number, starting at 1, yields 32 bytes until `length` is reached, and resize trims
  // the excess. Example: length 40 computes blocks 1 and 2 (64 bytes) and keeps 40. Length 0 runs
  // no block and returns an empty string.
  for (uint32_t block = 1; result.size() < length; ++block) {
    std::string first(salt);
    // The block number is appended after the salt as four bytes, with the most significant byte
    // first.
    for (int shift = 24; shift >= 0; shift -= 8) first += static_cast<char>(block >> shift);
    Digest u = key.Mac(first);
    Digest t = u;
    // With `iterations` of 0 or 1 this loop does not run, so t is the first MAC alone.
    for (uint32_t i = 1; i < iterations; ++i) {
      u = key.Mac(View(u));
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    result.append(View(t));
  }
  result.resize(length);
  return result;
}

}  // namespace qorv::server
