/*
 * Builds the Blowfish key schedule from a key word or from key bytes, and runs the sixteen-round
 * cipher on one pair of 32-bit halves. Both constructors reduce the key to 18 words for Schedule;
 * after that, Encrypt and Decrypt only read the tables.
 */
#include "transport/codec/blowfish.h"

#include <cstring>

namespace codec {

Blowfish::Blowfish(uint32_t key_word) {
  std::array<uint32_t, 18> words;
  words.fill(key_word);
  Schedule(words);
}

Blowfish::Blowfish(std::string_view key_bytes) {
  std::array<uint32_t, 18> words{};
  if (!key_bytes.empty()) {
    size_t j = 0;
    for (uint32_t& word : words) {
      for (int b = 0; b < 4; ++b) {
        // Bytes fill each word from the high end and wrap around the key: key "abc" gives the
        // words "abca", "bcab" and so on.
        word = (word << 8) | static_cast<unsigned char>(key_bytes[j]);
        j = (j + 1) % key_bytes.size();
      }
    }
  }
  Schedule(words);
}

void Blowfish::Schedule(const std::array<uint32_t, 18>& key_words) {
  std::memcpy(s_, kBlowfishInitS, sizeof(s_));
  for (int i = 0; i < 18; ++i) p_[i] = kBlowfishInitP[i] ^ key_words[i];
  uint32_t left = 0;
  uint32_t right = 0;
  for (int i = 0; i < 18; i += 2) {
    // Each encryption uses the tables as replaced so far, so the order of replacement (P words
    // first, then the S-boxes in turn) is part of the schedule.
    Encrypt(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      Encrypt(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void Blowfish::Encrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left;
  uint32_t r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  // The halves are swapped on output to undo the exchange of the last round.
  left = r;
  right = l;
}

void Blowfish::Decrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left;
  uint32_t r = right;
  // The same rounds as Encrypt, with the P words taken from 17 down to 2, and 1 and 0 applied
  // last.
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

}  // namespace codec
