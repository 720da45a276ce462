// The settings of one server instance, from the command line or a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/codec/frame.h"

namespace qorv::server {

// The version text answered by default: newest formats everywhere, and a major
// number that the command-line discovery recognises.
inline constexpr const char* kDefaultServerVersion = "11.1";

struct ServerOptions {
  std::string data_dir;  // required; created when missing
  int port = 1900;       // 0: an ephemeral port
  bool plain = true;     // serve the plain port (false: TLS only)
  int tls_port = -1;     // the TLS port (-1: none; 0: an ephemeral port)
  std::string tls_cert;  // PEM certificate (chain) and key for the TLS port
  std::string tls_key;
  std::string bind_address = "127.0.0.1";  // this computer only unless asked otherwise
  std::string server_version = kDefaultServerVersion;  // "1.1", "11.0.2": older formats
  int login_timeout_ms = 30000;         // the login must be done this long after connecting
  int idle_limit_ms = 30 * 60 * 1000;  // after login: longest wait for a whole request
  size_t pre_login_body_limit = 4096;  // bytes of one frame before login
  size_t max_request_body = codec::kMaxFrameBody;  // bytes of one request after login
  size_t max_connections = 1000;  // served at once; one more is refused with a text
  size_t workers = 8;             // threads that run requests
  bool notify_legacy = false;     // admit tokenless notification connections (see notifier.h)
  int notify_grant_ms = 10000;    // how long a notification grant stays usable
  int code_page = 1252;                                // what "nqsGetServerCodepage" answers
  int64_t log_max_entries = 100000;  // message-log entries kept (0: no limit)
  int log_max_days = 365;            // oldest message-log entry kept, in days (0: no limit)
};

}  // namespace qorv::server
