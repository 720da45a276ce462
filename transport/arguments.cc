// The argument getters. Each nqrGetNextArgS_* is the nqrGetNextArg_* function itself
// under a second name.
#include <cstring>

#include "transport/errors.h"

using namespace nqrpc;

namespace {

// Takes the next field into the cursor; sets message 11209 when none is left.
bool Take(ConnectDescr* cd) {
  // When no field remains the descriptor's error is set and each getter returns 0 without touching
  // its output.
  if (cd->cursor.Next()) return true;
  SetError(cd, kMsgNoMoreArguments);
  return false;
}

}  // namespace

extern "C" {

void nqrSetStringToParseC(const char* text, ConnectDescr* cd) {
  // A null text becomes an empty one, so the cursor always holds a string.
  cd->cursor.SetText(text != nullptr ? text : "");
}

int nqrGetNextArg_s(char* dst, ConnectDescr* cd) {
  if (!Take(cd)) return 0;
  const std::string& field = cd->cursor.current();
  // Copies the field with its '\0' and no bound, so dst must hold field.size() + 1 bytes.
  if (dst != nullptr) std::memcpy(dst, field.c_str(), field.size() + 1);
  return 1;
}

int nqrGetNextArgN_s(char* dst, int size, ConnectDescr* cd) {
  if (!Take(cd)) return 0;
  const std::string& field = cd->cursor.current();
  if (dst != nullptr && size > 0) {
    // size counts the '\0': with size 4 and field "hello", "hel" is copied and terminated.
    size_t count = std::min(field.size(), static_cast<size_t>(size) - 1);
    std::memcpy(dst, field.data(), count);
    dst[count] = '\0';
  }
  return 1;
}

int nqrGetNextArg_int(int* out, ConnectDescr* cd) {
  if (!Take(cd)) return 0;
  // A null out still consumes the field, so a caller can skip an argument; the getters below
  // follow the same rule.
  if (out != nullptr) *out = codec::FieldToInt(cd->cursor.current());
  return 1;
}

int nqrGetNextArg_long(long* out, ConnectDescr* cd) {
  if (!Take(cd)) return 0;
  if (out != nullptr) *out = codec::FieldToLong(cd->cursor.current());
  return 1;
}

int nqrGetNextArg_ulong(unsigned long* out, ConnectDescr* cd) {
  if (!Take(cd)) return 0;
  if (out != nullptr) *out = codec::FieldToULong(cd->cursor.current());
  return 1;
}

int nqrGetNextArgS_s(char* dst, ConnectDescr* cd) __attribute__((alias("nqrGetNextArg_s")));
int nqrGetNextArgS_int(int* out, ConnectDescr* cd) __attribute__((alias("nqrGetNextArg_int")));
int nqrGetNextArgS_long(long* out, ConnectDescr* cd) __attribute__((alias("nqrGetNextArg_long")));
int nqrGetNextArgS_ulong(unsigned long* out, ConnectDescr* cd)
    __attribute__((alias("nqrGetNextArg_ulong")));

}  // extern "C"
