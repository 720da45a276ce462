/*
 * Helpers shared by the stub calls: Finish turns a call's success into 1, or into 0 after copying
 * the transport's error text, beside the server-version check, password scrambling and the
 * code-page lookup.
 */
#include "serverstub/reply.h"

#include <cstring>

#include "platform/locale.h"

namespace serverstub {
namespace {

constexpr int kScrambledSize = 84;

}  // namespace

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
  // A negative result means the scrambled hex form does not fit in 84 bytes, which is 83
  // characters and a terminator.
  if (nqrEnCryptAndConvToHexN(Str(plain), buffer, sizeof buffer) < 0) {
    LastError().Set("The password is too long", nullptr);
    return false;
  }
  hex = buffer;
  return true;
}

int LocalAnsiCodePage() {
  return platform::CurrentLocale().ansiCodePage;
}

}  // namespace serverstub
