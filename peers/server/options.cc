/*
 * Turns the command line, after ExpandConfigFiles has replaced any --config file with its options,
 * into a CommandLine in one pass from left to right. A later option overwrites an earlier one of
 * the same name. Whole-number options are table driven: kNumberOptions gives each one's range,
 * FindNumberOption recognises it, MissingValueText names its value, and SetNumberOption stores it.
 * After the pass, options that depend on each other are checked together. Every refusal goes
 * through Refuse, which appends the usage text, so the caller can print error as it stands.
 */
#include "peers/server/options.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "peers/server/service_config.h"

namespace qorv::server {
namespace {

// Shared by Refuse and HelpText, so the short usage and the help show the same synopsis.
constexpr char kUsage[] =
    "usage: QorvServer --data DIR [--port N] [--bind ADDR] [--register] [--server-version V]\n"
    "                  [--max-connections N] [--workers N] [--idle-limit SECONDS]\n"
    "                  [--max-request BYTES] [--notify-legacy]\n"
    "                  [--tls-port N --tls-cert FILE --tls-key FILE [--no-plain]]\n"
    "                  [--log-max-entries N] [--log-max-days N]\n"
    "       QorvServer --data DIR --add-admin NAME PASSWORD [--restricted]\n"
    "       QorvServer --tls-generate DIR\n"
    "       QorvServer --config FILE [option ...]\n"
    "       QorvServer --help";

// The options that take one whole number, with the range each accepts.
struct NumberOption {
  const char* name;
  const char* value;  // how the help names it
  long long high;
  // Most options start at 1. The log limits set 0, which the retention treats as no limit.
  long long low = 1;
};
// --idle-limit is capped at 604800 s, which times 1000 is 604800000 ms and still fits the int
// idle_limit_ms.
constexpr NumberOption kNumberOptions[] = {
    {"--max-connections", "N", 1000000},
    {"--workers", "N", 256},
    {"--idle-limit", "SECONDS", 7 * 24 * 3600},
    {"--max-request", "BYTES", static_cast<long long>(codec::kMaxFrameBody)},
    {"--log-max-entries", "N", 1000000000, 0},
    {"--log-max-days", "N", 100000, 0},
};

// Returns nullptr for every option that is not a whole-number one; the parser uses that both to
// pick the number branch and to count one value.
const NumberOption* FindNumberOption(const std::string& arg) {
  for (const NumberOption& option : kNumberOptions) {
    if (arg == option.name) return &option;
  }
  return nullptr;
}

// Stores a number option's value (already range-checked) where it belongs.
void SetNumberOption(const std::string& name, long long value, ServerOptions& out) {
  // The names are distinct, so exactly one of these assignments applies for each name in
  // kNumberOptions.
  if (name == "--max-connections") out.max_connections = static_cast<size_t>(value);
  if (name == "--workers") out.workers = static_cast<size_t>(value);
  // The product is formed in long long before the cast; for example 1800 gives 1800000 ms.
  if (name == "--idle-limit") out.idle_limit_ms = static_cast<int>(value * 1000);
  if (name == "--max-request") out.max_request_body = static_cast<size_t>(value);
  if (name == "--log-max-entries") out.log_max_entries = value;
  if (name == "--log-max-days") out.log_max_days = static_cast<int>(value);
}

// What a value-taking option is missing, named as the help text names its values.
std::string MissingValueText(const std::string& option) {
  if (option == "--data") return "option --data needs a value: DIR, the data folder";
  if (option == "--port") return "option --port needs a value: N, the port number";
  if (option == "--bind") return "option --bind needs a value: ADDR, an IPv4 address";
  if (option == "--server-version") return "option --server-version needs a value: V";
  if (option == "--tls-port") return "option --tls-port needs a value: N, the port number";
  if (option == "--tls-cert") return "option --tls-cert needs a value: FILE, a PEM certificate";
  if (option == "--tls-key") return "option --tls-key needs a value: FILE, a PEM private key";
  if (option == "--tls-generate") return "option --tls-generate needs a value: DIR, a folder";
  if (const NumberOption* number = FindNumberOption(option)) {
    return "option " + option + " needs a value: " + number->value;
  }
  return "option --add-admin needs two values: NAME and PASSWORD";
}

// Always returns false, so callers can write return Refuse(...).
bool Refuse(const std::string& text, std::string& error) {
  error = "QorvServer: " + text + "\n" + kUsage + "\nQorvServer --help tells what each option does.";
  return false;
}

}  // namespace

// The std::string around kUsage turns the rest of the chain into string concatenation, which lets
// kDefaultServerVersion be joined in.
std::string HelpText() {
  return "QorvServer: the reference backup-administration server. It keeps its store\n"
         "(QorvServer.db) and the users' files in one data folder and answers the\n"
         "administration programs on a TCP port.\n"
         "\n" +
         std::string(kUsage) +
         "\n"
         "\n"
         "  --config FILE         reads options from FILE, one \"key = value\" a line (key:\n"
         "                        an option without \"--\", register = yes|no); options\n"
         "                        after --config override the file's\n"
         "  --data DIR            data folder, created when missing (always required)\n"
         "  --add-admin NAME PASSWORD\n"
         "                        adds the administrator NAME, or changes the password of\n"
         "                        an existing one, then exits without serving\n"
         "  --restricted          with --add-admin: the administrator logs on with a\n"
         "                        notice and may not change the server's own settings\n"
         "  --port N              request port (default 1900; 0 takes a free one)\n"
         "  --bind ADDR           IPv4 address to listen on (default 127.0.0.1: this\n"
         "                        computer only; 0.0.0.0: every interface)\n"
         "  --register            records this server as the computer's installed server\n"
         "                        (registry and HrwServer.ini under $QORV_PREFIX), so\n"
         "                        QorvServerCLI finds it without -s, at this computer's\n"
         "                        name: --bind an address that name resolves to\n"
         "  --server-version V    version text to answer (default " +
         kDefaultServerVersion +
         ";\n"
         "                        1.1 or 11.0 select the older formats)\n"
         "  --max-connections N   clients served at once; one more is answered \"Server\n"
         "                        busy\" and closed (default 1000)\n"
         "  --workers N           threads that run requests (default 8)\n"
         "  --idle-limit SECONDS  after login, a client that sends no whole request for\n"
         "                        this long is disconnected (default 1800); the login\n"
         "                        itself must be done within 30 s of connecting\n"
         "  --max-request BYTES   longest request after login; longer ones are refused\n"
         "                        (default 67108864)\n"
         "  --notify-legacy       also admit notification connections that bring no token\n"
         "                        (older clients): from the asking address, once per\n"
         "                        request, within 10 s\n"
         "  --log-max-entries N   message-log entries kept; the oldest are dropped first\n"
         "                        (default 100000; 0: no limit)\n"
         "  --log-max-days N      message-log entries older than N days are dropped\n"
         "                        (default 365; 0: no limit)\n"
         "  --tls-port N          also serves the protocol inside TLS 1.3 on port N (0\n"
         "                        takes a free one); needs --tls-cert and --tls-key\n"
         "  --tls-cert FILE       the TLS certificate (PEM, the server's first, then any\n"
         "                        intermediate ones)\n"
         "  --tls-key FILE        the certificate's private key (PEM)\n"
         "  --no-plain            with --tls-port: serves TLS only, no plain port\n"
         "  --tls-generate DIR    writes a self-signed certificate (DIR/QorvServer.crt)\n"
         "                        and its key (DIR/QorvServer.key), prints the\n"
         "                        certificate's SHA-256 fingerprint and exits\n"
         "  -h, --help            this text\n"
         "\n"
         "Refused logins are throttled per source address and per administrator name:\n"
         "after five, each further one makes the next login wait longer (1 s, 2 s, 4 s ...\n"
         "at most 60 s), and from the tenth each one locks them for 15 minutes.\n"
         "Without a login, nqsDeleteAllUsers is accepted only from this computer, from a\n"
         "socket of the server's own OS user or root.\n"
         "\n"
         "Besides the request port the server listens on a second, ephemeral port of the\n"
         "same address for event notifications; a logged-on client is told its number.\n"
         "The first line written is \"QorvServer listening on port N\" (with TLS \"... on\n"
         "port N and TLS port T\", or \"... on TLS port T\" without the plain port).\n"
         "SIGTERM or SIGINT stops it. On the plain port passwords travel scrambled with a\n"
         "publicly known key, not encrypted: listen beyond this computer (--bind) only on\n"
         "a network you trust, or serve TLS (--tls-port, --no-plain).\n";
}

bool ParseCommandLine(const std::vector<std::string>& command_line, CommandLine& out,
                      std::string& error) {
  std::vector<std::string> args;
  std::string file_error;
  // The options that take no value: a configuration file sets them with yes or no.
  const std::set<std::string> kFlags = {"--register", "--notify-legacy", "--restricted",
                                        "--no-plain"};
  if (!ExpandConfigFiles(command_line, kFlags, args, file_error)) {
    return Refuse(file_error, error);
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins only when reached. "--help --bogus" shows the help, but "--bogus --help" is
    // refused, because the unknown option is met first.
    if (arg == "-h" || arg == "--help") {
      out.show_help = true;
      return true;
    }
    const NumberOption* number = FindNumberOption(arg);
    // --add-admin takes two values, the listed options and every number option take one, and the
    // rest take none.
    const size_t needed = arg == "--add-admin" ? 2
                          : (arg == "--data" || arg == "--port" || arg == "--bind" ||
                             arg == "--server-version" || arg == "--tls-port" ||
                             arg == "--tls-cert" || arg == "--tls-key" ||
                             arg == "--tls-generate" || number)
                              ? 1
                              : 0;
    // A following option is not a value: "--data --port 5" lacks the folder.
    for (size_t k = 1; k <= needed; ++k) {
      // A value beginning "--" is taken for the next option, so such a password cannot be given. A
      // single-dash value like "-1" passes here and is refused later by the range check.
      if (i + k >= args.size() || args[i + k].starts_with("--")) {
        return Refuse(MissingValueText(arg), error);
      }
    }
    if (arg == "--data") {
      out.server.data_dir = args[++i];
    } else if (arg == "--port" || arg == "--tls-port") {
      const std::string& text = args[++i];
      char* end = nullptr;
      long port = std::strtol(text.c_str(), &end, 10);
      // end catches trailing text, so "80x" is refused. An overflowing text gives LONG_MAX, which
      // fails the 65535 bound. 0 is accepted and means a free port.
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        return Refuse("bad port: " + text + " (0 to 65535)", error);
      }
      (arg == "--port" ? out.server.port : out.server.tls_port) = static_cast<int>(port);
    } else if (arg == "--tls-cert") {
      out.server.tls_cert = args[++i];
    } else if (arg == "--tls-key") {
      out.server.tls_key = args[++i];
    } else if (arg == "--tls-generate") {
      out.tls_generate_dir = args[++i];
    } else if (arg == "--no-plain") {
      out.server.plain = false;
    } else if (arg == "--server-version") {
      out.server.server_version = args[++i];
      // For example, "1.1" passes and a 20-character text is refused.
      if (out.server.server_version.empty() || out.server.server_version.size() > 19) {
        return Refuse("the server version text must have 1 to 19 characters", error);
      }
    } else if (arg == "--bind") {
      out.server.bind_address = args[++i];
    } else if (number) {
      const std::string& text = args[++i];
      char* end = nullptr;
      // strtoll sets errno only on overflow, so it is cleared first. "99999999999999999999" then
      // gives ERANGE and is refused rather than clamped.
      errno = 0;
      long long value = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || errno == ERANGE || value < number->low ||
          value > number->high) {
        return Refuse("bad value for " + arg + ": " + text + " (" + std::to_string(number->low) +
                          " to " + std::to_string(number->high) + ")",
                      error);
      }
      SetNumberOption(arg, value, out.server);
    } else if (arg == "--notify-legacy") {
      out.server.notify_legacy = true;
    } else if (arg == "--restricted") {
      out.admin_restricted = true;
    } else if (arg == "--register") {
      out.register_installation = true;
    } else if (arg == "--add-admin") {
      // Both values were checked above, so the two increments stay inside args.
      out.admin_name = args[++i];
      out.admin_password = args[++i];
      out.add_admin = true;
    } else {
      return Refuse("unknown option: " + arg, error);
    }
  }
  // Generate mode skips every check below, --data included.
  if (!out.tls_generate_dir.empty()) return true;
  // --tls-port accepts 0, so TLS counts as asked whenever tls_port is not negative.
  const bool tls = out.server.tls_port >= 0;
  // All three TLS options come together or not at all: --tls-cert without --tls-key is refused, as
  // is --tls-port alone.
  if (tls != !out.server.tls_cert.empty() || tls != !out.server.tls_key.empty()) {
    return Refuse("--tls-port, --tls-cert and --tls-key go together", error);
  }
  if (!out.server.plain && !tls) return Refuse("--no-plain needs --tls-port", error);
  // Checked after the TLS rules, so a command line that breaks both reports the TLS problem.
  // --add-admin needs the folder too.
  if (out.server.data_dir.empty()) {
    return Refuse("--data DIR is required: the folder of the server's store", error);
  }
  if (out.admin_restricted && !out.add_admin) {
    return Refuse("--restricted goes with --add-admin", error);
  }
  return true;
}

}  // namespace qorv::server
