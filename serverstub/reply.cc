#include "serverstub/reply.h"

#include <cstring>

#include "platform/locale.h"

namespace serverstub {
namespace {

constexpr int kScrambledSize = 84;

}  // namespace

Reply& Reply::Text(char* out, int size) {
  if (!ok_) return *this;
  if (out == nullptr || size < 1) {
    char ignored[kTextSize];
    ok_ = nqrGetNextArgN_s(ignored, sizeof ignored, cd_) != 0;
  } else {
    ok_ = nqrGetNextArgN_s(out, size, cd_) != 0;
  }
  return *this;
}

Reply& Reply::Int(int* out) {
  if (!ok_) return *this;
  int value = 0;
  ok_ = nqrGetNextArg_int(&value, cd_) != 0;
  if (ok_ && out != nullptr) *out = value;
  return *this;
}

Reply& Reply::ULong(unsigned long* out) {
  if (!ok_) return *this;
  unsigned long value = 0;
  ok_ = nqrGetNextArg_ulong(&value, cd_) != 0;
  if (ok_ && out != nullptr) *out = value;
  return *this;
}

Reply& Reply::IntAsULong(unsigned long* out) {
  if (!ok_) return *this;
  int value = 0;
  ok_ = nqrGetNextArg_int(&value, cd_) != 0;
  if (ok_ && out != nullptr) *out = static_cast<unsigned int>(value);
  return *this;
}

int Finish(ConnectDescr* cd, bool ok) {
  if (ok) return 1;
  SetErrorFromTransport(cd);
  return 0;
}

bool IsOldestServer(ConnectDescr* cd) {
  char version[32] = "";
  nqrGetServerVersion(cd, version);
  return std::strcmp(version, "1.1") == 0;
}

bool ScramblePassword(const char* plain, std::string& hex) {
  char buffer[kScrambledSize];
  if (nqrEnCryptAndConvToHexN(Str(plain), buffer, sizeof buffer) < 0) {
    SetLastErrorText("The password is too long", nullptr);
    return false;
  }
  hex = buffer;
  return true;
}

int LocalAnsiCodePage() {
  return platform::CurrentLocale().ansiCodePage;
}

}  // namespace serverstub
