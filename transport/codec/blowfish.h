// Blowfish block cipher on (left, right) word pairs, used by the scrambler. Internal
// to the codec; exposed as a header for the known-answer tests.
#ifndef TRANSPORT_CODEC_BLOWFISH_H_
#define TRANSPORT_CODEC_BLOWFISH_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace codec {

// The standard initial tables, the hexadecimal digits of pi after the point:
// 18 P words, then four S-boxes of 256 words.
extern const uint32_t kBlowfishInitP[18];
extern const uint32_t kBlowfishInitS[4][256];

class Blowfish {
 public:
  // Key schedule with every P word XORed with the same key word (the scrambler's).
  explicit Blowfish(uint32_t key_word);
  // The classic key schedule: key bytes taken cyclically, four per P word
  // (1 to 56 bytes). A four-byte key is the same as its key word.
  explicit Blowfish(std::string_view key_bytes);

  void Encrypt(uint32_t& left, uint32_t& right) const;
  void Decrypt(uint32_t& left, uint32_t& right) const;

 private:
  void Schedule(const std::array<uint32_t, 18>& key_words);
  uint32_t F(uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
  }

  uint32_t p_[18];
  uint32_t s_[4][256];
};

}  // namespace codec

#endif  // TRANSPORT_CODEC_BLOWFISH_H_
