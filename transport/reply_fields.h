// Reading the result fields of the current reply of a connection in order, for this
// system's own callers of the transport (the stubs). Header only: it calls the
// exported getters, so it works the same against the shared library and the static
// build.
#pragma once

#include "transport/nqrpc.h"

namespace nqrpc {

// Reads the fields of `cd`'s current reply in order into the caller's outputs. The
// first missing field ends the reading: later reads do nothing and ok() is false.
// Texts are cut to the buffer size (1024 bytes, what callers use unless stated);
// a null output reads the field and drops it.
class ReplyFields {
 public:
  static constexpr int kDefaultTextSize = 1024;

  explicit ReplyFields(ConnectDescr* cd, bool ok = true) : cd_(cd), ok_(ok) {}

  ReplyFields& Text(char* out, int size = kDefaultTextSize) {
    if (!ok_) return *this;
    if (out == nullptr || size < 1) {
      char ignored[kDefaultTextSize];
      ok_ = nqrGetNextArgN_s(ignored, sizeof ignored, cd_) != 0;
    } else {
      ok_ = nqrGetNextArgN_s(out, size, cd_) != 0;
    }
    return *this;
  }

  ReplyFields& Int(int* out) { return Read(nqrGetNextArg_int, out); }
  ReplyFields& Long(long* out) { return Read(nqrGetNextArg_long, out); }
  ReplyFields& ULong(unsigned long* out) { return Read(nqrGetNextArg_ulong, out); }

  // An int field stored in an unsigned long as a 32-bit value (the product's
  // unsigned long is 32 bits wide).
  ReplyFields& IntAsULong(unsigned long* out) {
    int value = 0;
    Read(nqrGetNextArg_int, &value);
    if (ok_ && out != nullptr) *out = static_cast<unsigned int>(value);
    return *this;
  }

  bool ok() const { return ok_; }

 private:
  template <typename T>
  ReplyFields& Read(int (*getter)(T*, ConnectDescr*), T* out) {
    if (!ok_) return *this;
    T value{};
    ok_ = getter(&value, cd_) != 0;
    if (ok_ && out != nullptr) *out = value;
    return *this;
  }

  ConnectDescr* cd_;
  bool ok_;
};

}  // namespace nqrpc
