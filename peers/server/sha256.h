// SHA-256 (FIPS 180-4), HMAC-SHA256 (RFC 2104) and PBKDF2-HMAC-SHA256 (RFC 8018),
// for storing administrator passwords salted and hashed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::server {

using Digest = std::array<uint8_t, 32>;

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view message);
// `length` bytes derived from password and salt with `iterations` rounds.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                         size_t length);

}  // namespace qorv::server
