// Scrambling and hex entry points over the codec's scrambler.
#include <cstring>
#include <string>

#include "transport/codec/scrambler.h"
#include "transport/nqrpc.h"

namespace {

// An empty view for a null pointer or a non-positive length, so the scrambler is never handed a
// null or negative span.
std::string_view Bytes(const char* data, int length) {
  return data != nullptr && length > 0 ? std::string_view(data, length) : std::string_view();
}

// Copies `text` and a terminator into dst[size]; -1 (dst emptied) when it does not fit.
int CopyBounded(const std::string& text, char* dst, int size) {
  // No room at all: nothing is written, not even a terminator.
  if (dst == nullptr || size <= 0) return -1;
  // The text needs room for its terminator too: five characters need size 6, and size 5 empties
  // dst and returns -1.
  if (text.size() + 1 > static_cast<size_t>(size)) {
    dst[0] = '\0';
    return -1;
  }
  std::memcpy(dst, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

int nqrEnCrypt(const char* src, int srcLen, char* dst, int* outLen, const char* key) {
  // A null key is passed on as an empty string; the copy into dst is unbounded, so dst must hold 8
  // * (srcLen / 8 + 1) + 1 bytes.
  std::string out = codec::Scramble(Bytes(src, srcLen), key != nullptr ? key : "");
  std::memcpy(dst, out.data(), out.size());
  if (outLen != nullptr) *outLen = static_cast<int>(out.size());
  return 1;
}

int nqrDeCrypt(const char* src, int srcLen, char* dst, int* outLen, const char* key) {
  std::string out;
  bool ok = codec::Unscramble(Bytes(src, srcLen), out, key != nullptr ? key : "");
  // Copies and reports whatever the scrambler left in out, whether or not it succeeded.
  std::memcpy(dst, out.data(), out.size());
  if (outLen != nullptr) *outLen = static_cast<int>(out.size());
  return ok ? 1 : 0;
}

int nqrEncrypt(const char* src, char* dst, int* len) {
  // *len is read as the source length before nqrEnCrypt overwrites it with the result length,
  // which then places the terminator.
  int result = nqrEnCrypt(src, *len, dst, len, "");
  dst[*len] = '\0';
  return result;
}

int nqrDecrypt(const char* src, char* dst, int* len) {
  int result = nqrDeCrypt(src, *len, dst, len, "");
  dst[*len] = '\0';
  return result;
}

int nqrEnCryptAndConvToHex(const char* src, char* dst) {
  std::string hex = codec::ScrambleToHex(src != nullptr ? src : "");
  std::memcpy(dst, hex.c_str(), hex.size() + 1);
  return static_cast<int>(hex.size());
}

int nqrHexToBinAndDecrypt(const char* hex, char* dst) {
  std::string plain;
  codec::UnscrambleHex(hex != nullptr ? hex : "", plain);
  std::memcpy(dst, plain.c_str(), plain.size() + 1);
  return static_cast<int>(plain.size());
}

int nqrEnCryptAndConvToHexN(const char* src, char* dst, int size) {
  return CopyBounded(codec::ScrambleToHex(src != nullptr ? src : ""), dst, size);
}

int nqrHexToBinAndDecryptN(const char* hex, char* dst, int size) {
  std::string plain;
  codec::UnscrambleHex(hex != nullptr ? hex : "", plain);
  return CopyBounded(plain, dst, size);
}

}  // extern "C"
