// Which servers the transport reaches over TLS: the administrator's per-host setting
// in the registry, the current user's hive first, else the machine's:
//   <hive>\Software\Quintaris\Calvara Pelloric Admin Gui\TLS\<host>
//     "Port"        DWORD   the server's TLS port (missing or 0: the port asked for)
//     "CAFile"      string  PEM file of the certificate authorities to trust
//     "Fingerprint" string  the server certificate's SHA-256 fingerprint (pin)
// <host> is the name or address exactly as given to nqrConnect (without regard to
// case). A host with such a key is only ever reached over TLS. Without CAFile and
// Fingerprint the system's certificate authorities are trusted.
#pragma once

#include <string>

namespace nqrpc {

// The registry key under each hive that holds one subkey per TLS host.
inline constexpr const char* kTlsHostsKey = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\TLS";

struct TlsSettings {
  bool enabled = false;
  int port = 0;             // 0: the port the caller asked for
  std::string caFile;       // "" : no file of its own
  std::string fingerprint;  // "" : no pin; else 64 hexadecimal digits, upper case
};

// The setting for `host` (enabled false when neither hive has one). A fingerprint
// is kept as its hexadecimal digits alone (colons and spaces dropped, upper case).
TlsSettings ReadTlsSettings(const std::string& host);

}  // namespace nqrpc
