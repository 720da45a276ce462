// The console's side of a server's TLS setting: the per-host key in the user's hive
// that the transport reads when it connects (see transport/tls_settings.h). The
// new-server page shows and saves it; a host without the key is reached in plain text.
#pragma once

#include <string>

struct ServerTls {
  bool on = false;
  std::string port;         // "" : the server's port in the list; else 1 to 65535
  std::string caFile;       // "" : the system's certificate authorities
  std::string fingerprint;  // "" : no pin; else the SHA-256 fingerprint as typed
};

// The user's setting for `host` (on false when the user hive has no key for it).
ServerTls ReadServerTls(const std::string& host);

// Writes `tls` for `host`, or removes the host's key when `tls.on` is false. False when
// the registry refused a write, or when `host` is empty or holds a backslash (it must
// name one key).
bool WriteServerTls(const std::string& host, const ServerTls& tls);

// The fault in `tls` as a text resource id of the new-server page, 0 when it is sound:
// a port that is not 1 to 65535, or a fingerprint that is not 64 hexadecimal digits
// (colons and blanks between them allowed).
int CheckServerTls(const ServerTls& tls);
