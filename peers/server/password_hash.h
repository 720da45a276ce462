// Administrator password hashes. New hashes are Argon2id in the library's encoded form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which names its algorithm and costs.
// Hashes written by older servers are PBKDF2-HMAC-SHA256 with a separate salt and
// round count; they are still verified, and a caller replaces one with an Argon2id
// hash after a successful login.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::server {

// The `algorithm` column of an administrator's row.
inline constexpr const char* kArgon2idAlgorithm = "argon2id";
inline constexpr const char* kPbkdf2Sha256Algorithm = "pbkdf2-sha256";

struct StoredPassword {
  std::string algorithm;   // kArgon2idAlgorithm or kPbkdf2Sha256Algorithm
  std::string hash;        // the encoded Argon2id text, or the raw PBKDF2 output
  std::string salt;        // PBKDF2 only
  int64_t iterations = 0;  // PBKDF2 only
};

enum class PasswordCheck {
  kWrong,       // not the password (or a hash this server cannot read)
  kRight,
  kRightRehash  // the password, but its hash is of an older kind or weaker costs
};

// A new Argon2id hash of `password` with a random salt; "" when the library cannot
// hash (it could not allocate its working memory).
std::string HashPassword(std::string_view password);

// Checks `password` against `stored`; comparisons take constant time.
PasswordCheck VerifyPassword(const StoredPassword& stored, std::string_view password);

// PBKDF2-HMAC-SHA256: `length` bytes from password and salt with `iterations` rounds.
// Only for verifying hashes of older servers.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                         size_t length);

}  // namespace qorv::server
