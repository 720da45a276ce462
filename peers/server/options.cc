#include "peers/server/options.h"

#include <cstdlib>

namespace qorv::server {

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  const std::string usage =
      "usage: QorvServer --data DIR [--port N] [--register] [--server-version V] [--bind ADDR]\n"
      "       QorvServer --data DIR --add-admin NAME PASSWORD";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) return false;
      target = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--data") {
      if (!value(out.server.data_dir)) break;
    } else if (arg == "--port") {
      if (!value(text)) break;
      char* end = nullptr;
      long port = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        error = "bad port: " + text + "\n" + usage;
        return false;
      }
      out.server.port = static_cast<int>(port);
    } else if (arg == "--server-version") {
      if (!value(out.server.server_version)) break;
      if (out.server.server_version.empty() || out.server.server_version.size() > 19) {
        error = "the server version text must have 1 to 19 characters";
        return false;
      }
    } else if (arg == "--bind") {
      if (!value(out.server.bind_address)) break;
    } else if (arg == "--register") {
      out.register_installation = true;
    } else if (arg == "--add-admin") {
      if (!value(out.admin_name) || !value(out.admin_password)) break;
      out.add_admin = true;
    } else {
      error = "unknown option: " + arg + "\n" + usage;
      return false;
    }
    continue;
  }
  if (out.server.data_dir.empty()) {
    error = usage;
    return false;
  }
  // A value-taking option at the end without its value ends the loop early.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    size_t needed =
        arg == "--add-admin"                                                                   ? 2
        : (arg == "--data" || arg == "--port" || arg == "--server-version" || arg == "--bind") ? 1
                                                                                               : 0;
    if (i + needed >= args.size() && needed > 0) {
      error = "option " + arg + " needs a value\n" + usage;
      return false;
    }
    i += needed;
  }
  return true;
}

}  // namespace qorv::server
