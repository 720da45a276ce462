/*
 * Keeps a host's TLS setting under nqrpc::kTlsHostsKey, a backslash and the host name. The key's
 * existence means TLS is on, and its values hold the port (as a DWORD), the CA file and the pin.
 * ReadServerTls and WriteServerTls both refuse a host name that is not exactly one key name.
 * CheckServerTls validates the page's text without touching the registry.
 */
#include "plugin/serverlist/server_tls.h"

#include <cctype>
#include <cstdlib>

#include "platform/registry.h"
#include "plugin/serverlist/new_server_page.h"
#include "transport/tls_settings.h"

using platform::RegRoot;

namespace {

std::string HostKey(const std::string& host) { return std::string(nqrpc::kTlsHostsKey) + "\\" + host; }

// A host name that is one key name: an empty one would name the key of all hosts,
// and a backslash would reach into another host's key.
bool UsableHost(const std::string& host) { return !host.empty() && host.find('\\') == std::string::npos; }

bool ValidPort(const std::string& text) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 10);
  // *end must be the terminator, so "19x" and "" fail, and the range leaves out 0: "0" and "65536"
  // are both rejected.
  return !text.empty() && *end == '\0' && value >= 1 && value <= 65535;
}

bool ValidFingerprint(const std::string& text) {
  int digits = 0;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else if (c != ':' && c != ' ') {
      return false;
    }
  }
  // Separators may sit anywhere and only the count of hex digits matters, so "AB:CD" counts 4 and
  // fails.
  return digits == 64;
}

}  // namespace

ServerTls ReadServerTls(const std::string& host) {
  ServerTls tls;
  std::string key = HostKey(host);
  if (!UsableHost(host) || platform::RegOpenKey(RegRoot::kCurrentUser, key) != 0) return tls;
  tls.on = true;
  uint32_t port = 0;
  // A stored 0 reads as no TLS port, leaving port empty just like a missing value.
  if (platform::RegGetDword(RegRoot::kCurrentUser, key, "Port", port) == 0 && port != 0) {
    tls.port = std::to_string(port);
  }
  platform::RegGetString(RegRoot::kCurrentUser, key, "CAFile", tls.caFile);
  platform::RegGetString(RegRoot::kCurrentUser, key, "Fingerprint", tls.fingerprint);
  return tls;
}

bool WriteServerTls(const std::string& host, const ServerTls& tls) {
  if (!UsableHost(host)) return false;
  std::string key = HostKey(host);
  if (!tls.on) {
    if (platform::RegOpenKey(RegRoot::kCurrentUser, key) != 0) return true;
    return platform::RegDeleteKey(RegRoot::kCurrentUser, key, true) == 0;
  }
  // Written whole, so values cleared on the page do not stay behind.
  if (platform::RegOpenKey(RegRoot::kCurrentUser, key) == 0 &&
      platform::RegDeleteKey(RegRoot::kCurrentUser, key, true) != 0) {
    return false;
  }
  if (platform::RegCreateKey(RegRoot::kCurrentUser, key) != 0) return false;
  bool ok = true;
  // An empty field writes no value at all, and the ok chain stops at the first refused write.
  if (!tls.port.empty()) {
    ok = platform::RegSetDword(RegRoot::kCurrentUser, key, "Port",
                               static_cast<uint32_t>(std::strtoul(tls.port.c_str(), nullptr, 10))) == 0;
  }
  if (ok && !tls.caFile.empty()) ok = platform::RegSetString(RegRoot::kCurrentUser, key, "CAFile", tls.caFile) == 0;
  if (ok && !tls.fingerprint.empty()) {
    ok = platform::RegSetString(RegRoot::kCurrentUser, key, "Fingerprint", tls.fingerprint) == 0;
  }
  return ok;
}

int CheckServerTls(const ServerTls& tls) {
  if (!tls.on) return 0;
  // The port is checked first, so a setting with both faults reports only the port.
  if (!tls.port.empty() && !ValidPort(tls.port)) return DlgNewServer::kIdsBadTlsPort;
  if (!tls.fingerprint.empty() && !ValidFingerprint(tls.fingerprint)) return DlgNewServer::kIdsBadFingerprint;
  return 0;
}
