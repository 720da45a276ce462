#include "peers/server/password_hash.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qorv::server {
namespace {

// Argon2id costs: two passes over 19 MiB, one lane. A login takes some tens of
// milliseconds and the memory is what resists guessing on graphics cards; raising
// either later makes the next login of each administrator rehash.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024 * 1024;

// Older servers refused nothing here, so a stored round count is taken as it is,
// but never beyond what a login can afford.
constexpr int64_t kMaxPbkdf2Iterations = 10'000'000;

void InitSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("the password hashing library failed to start");
}

bool Argon2idRight(const std::string& encoded, std::string_view password) {
  // The library reads the encoded text up to its terminator; std::string has one.
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

}  // namespace

std::string HashPassword(std::string_view password) {
  InitSodium();
  char encoded[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return "";
  }
  return encoded;
}

PasswordCheck VerifyPassword(const StoredPassword& stored, std::string_view password) {
  InitSodium();
  if (stored.algorithm == kArgon2idAlgorithm) {
    if (!Argon2idRight(stored.hash, password)) return PasswordCheck::kWrong;
    return crypto_pwhash_str_needs_rehash(stored.hash.c_str(), kOpsLimit, kMemLimit) == 0
               ? PasswordCheck::kRight
               : PasswordCheck::kRightRehash;
  }
  if (stored.algorithm == kPbkdf2Sha256Algorithm) {
    if (stored.hash.empty() || stored.iterations <= 0 ||
        stored.iterations > kMaxPbkdf2Iterations) {
      return PasswordCheck::kWrong;
    }
    std::string computed = Pbkdf2Sha256(password, stored.salt,
                                        static_cast<uint32_t>(stored.iterations),
                                        stored.hash.size());
    bool same = sodium_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
    return same ? PasswordCheck::kRightRehash : PasswordCheck::kWrong;
  }
  return PasswordCheck::kWrong;
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                         size_t length) {
  InitSodium();
  const auto* key = reinterpret_cast<const unsigned char*>(password.data());
  // The keyed state is set up once and copied for every HMAC of the rounds.
  crypto_auth_hmacsha256_state keyed;
  crypto_auth_hmacsha256_init(&keyed, key, password.size());

  std::string out;
  out.reserve(length);
  for (uint32_t block = 1; out.size() < length; ++block) {
    unsigned char index[4] = {static_cast<unsigned char>(block >> 24),
                              static_cast<unsigned char>(block >> 16),
                              static_cast<unsigned char>(block >> 8),
                              static_cast<unsigned char>(block)};
    unsigned char u[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state = keyed;
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(salt.data()),
                                  salt.size());
    crypto_auth_hmacsha256_update(&state, index, sizeof index);
    crypto_auth_hmacsha256_final(&state, u);
    unsigned char t[sizeof u];
    std::memcpy(t, u, sizeof u);
    for (uint32_t round = 1; round < iterations; ++round) {
      state = keyed;
      crypto_auth_hmacsha256_update(&state, u, sizeof u);
      crypto_auth_hmacsha256_final(&state, u);
      for (size_t i = 0; i < sizeof t; ++i) t[i] ^= u[i];
    }
    size_t take = std::min(sizeof t, length - out.size());
    out.append(reinterpret_cast<const char*>(t), take);
  }
  sodium_memzero(&keyed, sizeof keyed);
  return out;
}

}  // namespace qorv::server
