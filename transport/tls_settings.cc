#include "transport/tls_settings.h"

#include <cctype>
#include <cstdint>

#include "platform/registry.h"

namespace nqrpc {
namespace {

std::string DigitsOnly(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == ':' || c == ' ' || c == '-') continue;
    digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return digits;
}

}  // namespace

TlsSettings ReadTlsSettings(const std::string& host) {
  TlsSettings settings;
  // A backslash would name a deeper key, never this host's.
  if (host.empty() || host.find('\\') != std::string::npos) return settings;
  const std::string key = std::string(kTlsHostsKey) + "\\" + host;
  for (platform::RegRoot root : {platform::RegRoot::kCurrentUser, platform::RegRoot::kLocalMachine}) {
    if (platform::RegOpenKey(root, key) != 0) continue;
    settings.enabled = true;
    uint32_t port = 0;
    if (platform::RegGetDword(root, key, "Port", port) == 0) settings.port = static_cast<int>(port);
    platform::RegGetString(root, key, "CAFile", settings.caFile);
    std::string pin;
    if (platform::RegGetString(root, key, "Fingerprint", pin) == 0) settings.fingerprint = DigitsOnly(pin);
    return settings;  // the user's setting stands whole; the machine's is not mixed in
  }
  return settings;
}

}  // namespace nqrpc
