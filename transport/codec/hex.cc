/*
 * Converts bytes to upper-case hex and back; decoding stops quietly at the first bad pair.
 */
#include "transport/codec/hex.h"

namespace codec {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int NibbleValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // -1 marks a character outside both the upper-case and the lower-case alphabet.
  return -1;
}

}  // namespace

std::string ToHex(std::string_view bytes) {
  std::string hex(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    hex[2 * i] = kDigits[byte >> 4];
    hex[2 * i + 1] = kDigits[byte & 15];
  }
  return hex;
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // The condition i + 1 < size skips an odd last character: "41z" gives "A", while "4G41" gives
  // nothing because its first pair is bad.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = NibbleValue(hex[i]);
    const int low = NibbleValue(hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace codec
