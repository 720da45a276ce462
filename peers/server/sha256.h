// SHA-256 (FIPS 180-4), HMAC-SHA256 (RFC 2104) and PBKDF2-HMAC-SHA256 (RFC 8018),
// for storing administrator passwords salted and hashed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::server {

using Digest = std::array<uint8_t, 32>;

// Incremental SHA-256; copyable, so a keyed state can be reused.
class Sha256Context {
 public:
  Sha256Context();
  void Update(std::string_view data);
  Digest Finish() const;  // the digest of everything updated so far

 private:
  uint32_t state_[8];
  uint8_t buffer_[64] = {};
  size_t buffered_ = 0;
  uint64_t total_ = 0;
};

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view message);
// `length` bytes derived from password and salt with `iterations` rounds.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                         size_t length);

}  // namespace qorv::server
