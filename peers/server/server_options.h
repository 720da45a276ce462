// The settings of one server instance, from the command line or a test.
#pragma once

#include <string>

namespace qorv::server {

// The version text answered by default: newest formats everywhere, and a major
// number that the command-line discovery recognises.
inline constexpr const char* kDefaultServerVersion = "11.1";

struct ServerOptions {
  std::string data_dir;  // required; created when missing
  int port = 1900;       // 0: an ephemeral port
  std::string bind_address = "127.0.0.1";  // this computer only unless asked otherwise
  std::string server_version = kDefaultServerVersion;  // "1.1", "11.0.2": older formats
  int login_timeout_ms = 30000;                        // a silent client is dropped before login
  size_t pre_login_body_limit = 4096;                  // bytes of one frame before login
  int code_page = 1252;                                // what "nqsGetServerCodepage" answers
};

}  // namespace qorv::server
