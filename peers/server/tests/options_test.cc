// The server's command line: what each bad line is told, the help, the defaults.
#include "peers/server/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qorv::server {
namespace {

// Each case is an argument list that ParseCommandLine must refuse, and only the text before the
// first newline is compared. The cases also fix the order of the checks. {"--port","5"} without
// --data reports the missing --data. {"--data","--port","5"} reports --data as lacking its value,
// so a word starting with dashes is not taken as a value. {"--tls-generate"} reports its own
// missing value even though --data is absent.
TEST(ServerOptions, BadLinesSayWhatIsWrongThenTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  const Case kCases[] = {
      {{}, "QorvServer: --data DIR is required: the folder of the server's store"},
      {{"--data"}, "QorvServer: option --data needs a value: DIR, the data folder"},
      {{"--port", "5"}, "QorvServer: --data DIR is required: the folder of the server's store"},
      {{"--data", "--port", "5"}, "QorvServer: option --data needs a value: DIR, the data folder"},
      {{"--data", "d", "--add-admin", "boss"},
       "QorvServer: option --add-admin needs two values: NAME and PASSWORD"},
      {{"--data", "d", "--port"}, "QorvServer: option --port needs a value: N, the port number"},
      {{"--data", "d", "--port", "70000"}, "QorvServer: bad port: 70000 (0 to 65535)"},
      {{"--data", "d", "--bind"}, "QorvServer: option --bind needs a value: ADDR, an IPv4 address"},
      {{"--data", "d", "--what"}, "QorvServer: unknown option: --what"},
      {{"--data", "d", "--server-version", ""},
       "QorvServer: the server version text must have 1 to 19 characters"},
      {{"--data", "d", "--restricted"}, "QorvServer: --restricted goes with --add-admin"},
      {{"--data", "d", "--log-max-days", "-1"},
       "QorvServer: bad value for --log-max-days: -1 (0 to 100000)"},
      {{"--data", "d", "--log-max-entries", "x"},
       "QorvServer: bad value for --log-max-entries: x (0 to 1000000000)"},
      {{"--data", "d", "--tls-port", "1901"},
       "QorvServer: --tls-port, --tls-cert and --tls-key go together"},
      {{"--data", "d", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
       "QorvServer: --tls-port, --tls-cert and --tls-key go together"},
      {{"--data", "d", "--no-plain"}, "QorvServer: --no-plain needs --tls-port"},
      {{"--data", "d", "--tls-port", "-1", "--tls-cert", "c", "--tls-key", "k"},
       "QorvServer: bad port: -1 (0 to 65535)"},
      {{"--tls-generate"}, "QorvServer: option --tls-generate needs a value: DIR, a folder"},
  };
  // A fresh CommandLine and error for each case, so nothing left by an earlier case can decide the
  // outcome of the next.
  for (const Case& c : kCases) {
    CommandLine command;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, command, error));
    // find returns npos when the error has no newline, and substr(0, npos) then takes the whole
    // string, so a message without usage still compares in full.
    EXPECT_EQ(error.substr(0, error.find('\n')), c.first_line);
    // The usage must begin on its own line right after the message, hence the leading newline in
    // the searched text.
    EXPECT_NE(error.find("\nusage: QorvServer --data DIR"), std::string::npos) << error;
  }
}

// Both help spellings must parse successfully and set show_help rather than fail. HelpText must
// list every option indented by two spaces. A CommandLine parsed from --data alone must carry the
// defaults the help text names.
TEST(ServerOptions, HelpAndDefaults) {
  for (const char* help : {"-h", "--help"}) {
    CommandLine command;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({help}, command, error)) << error;
    EXPECT_TRUE(command.show_help);
  }
  const std::string text = HelpText();
  for (const char* option : {"--data DIR", "--add-admin NAME PASSWORD", "--port N", "--bind ADDR",
                             "--register", "--server-version V", "--restricted", "--config FILE",
                             "--log-max-entries N", "--log-max-days N", "--tls-port N",
                             "--tls-cert FILE", "--tls-key FILE", "--no-plain",
                             "--tls-generate DIR", "-h, --help"}) {
    EXPECT_NE(text.find("  " + std::string(option)), std::string::npos) << option;
  }
  EXPECT_NE(text.find("default 1900"), std::string::npos);
  EXPECT_NE(text.find("default 127.0.0.1"), std::string::npos);
  EXPECT_NE(text.find("notification"), std::string::npos);

  CommandLine command;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--data", "d"}, command, error)) << error;
  EXPECT_EQ(command.server.port, 1900);
  EXPECT_EQ(command.server.bind_address, "127.0.0.1") << "this computer only unless --bind";
  EXPECT_FALSE(command.admin_restricted);
  // The same CommandLine is reused for this parse. admin_restricted turns true only with
  // --restricted following --add-admin. The log limits still hold their defaults 100000 and 365
  // after this second parse.
  ASSERT_TRUE(ParseCommandLine({"--data", "d", "--add-admin", "viewer", "pw", "--restricted"},
                               command, error))
      << error;
  EXPECT_TRUE(command.admin_restricted);
  EXPECT_EQ(command.server.log_max_entries, 100000);
  EXPECT_EQ(command.server.log_max_days, 365);
  // 0 lies in the accepted range 0 to 1000000000 for --log-max-entries, and it is kept as 0 rather
  // than replaced by the default.
  ASSERT_TRUE(ParseCommandLine({"--data", "d", "--log-max-entries", "0", "--log-max-days", "7"},
                               command, error))
      << error;
  EXPECT_EQ(command.server.log_max_entries, 0) << "0: no limit";
  EXPECT_EQ(command.server.log_max_days, 7);
}

// A configuration file in a fresh temp folder, removed with the object.
class ConfigFile {
 public:
  // mkdtemp replaces the six X characters of pattern in place and creates that folder. The
  // temporary ofstream writes the text and closes at the end of the statement, so the file is
  // complete before ParseCommandLine reads it.
  explicit ConfigFile(const std::string& text) {
    char pattern[] = "/tmp/qorv_config_XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/QorvServer.conf";
    std::ofstream(path_) << text;
  }
  // remove_all deletes the folder together with the file inside it.
  ~ConfigFile() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
};

// The file covers the reader's tolerance: a comment line, a blank line, a trailing space after a
// value, leading spaces before a key, no spaces around '=', and a CRLF line end. Each must still
// yield the trimmed value checked below.
TEST(ServerOptions, ConfigFileStandsInForItsOptions) {
  ConfigFile config(
      "# the service's settings\n"
      "\n"
      "data = /var/lib/qorv \n"
      "  port=1901\n"
      "bind = 0.0.0.0\r\n"
      "register = yes\n"
      "notify-legacy = on\n"
      "max-connections = 50\n"
      "server-version = 11.0.2\n");
  CommandLine command;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--config", config.path()}, command, error)) << error;
  EXPECT_EQ(command.server.data_dir, "/var/lib/qorv");
  EXPECT_EQ(command.server.port, 1901);
  EXPECT_EQ(command.server.bind_address, "0.0.0.0");
  EXPECT_TRUE(command.register_installation);
  EXPECT_TRUE(command.server.notify_legacy);
  EXPECT_EQ(command.server.max_connections, 50u);
  EXPECT_EQ(command.server.server_version, "11.0.2");

  // The command line after --config wins; before it, the file does.
  CommandLine later;
  // Trace: --port 5 comes first, the file then sets 1901, and the later --port 0 replaces that, so
  // port ends at 0. data_dir comes from the file because nothing on this command line sets it.
  ASSERT_TRUE(ParseCommandLine({"--port", "5", "--config", config.path(), "--port", "0",
                                "--add-admin", "boss", "pw"},
                               later, error))
      << error;
  EXPECT_EQ(later.server.port, 0);
  EXPECT_TRUE(later.add_admin);
  EXPECT_EQ(later.server.data_dir, "/var/lib/qorv");

  // register accepts only yes and no, as the refused "maybe" below shows; no must leave
  // register_installation false.
  ConfigFile flag_off("data = d\nregister = no\n");
  CommandLine off;
  ASSERT_TRUE(ParseCommandLine({"--config", flag_off.path()}, off, error)) << error;
  EXPECT_FALSE(off.register_installation);
}

// Errors found while reading the file itself carry the file path and the 1-based line number. In
// the first case the valid "data = d" line puts the bad line at 2.
TEST(ServerOptions, BadConfigFilesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;  // after "QorvServer: <file>:"
  };
  const Case kCases[] = {
      {"data = d\nport 1900\n", "2: expected key = value: port 1900"},
      {"= 5\n", "1: a value without its key: = 5"},
      {"--port = 5\n", "1: write the key without dashes: --port"},
      {"register = maybe\n", "1: register takes yes or no, not: maybe"},
      {"add-admin = boss pw\n", "1: add-admin cannot be set in a configuration file"},
      {"config = /etc/other.conf\n", "1: config cannot be set in a configuration file"},
  };
  for (const Case& c : kCases) {
    ConfigFile config(c.text);
    CommandLine command;
    std::string error;
    EXPECT_FALSE(ParseCommandLine({"--config", config.path()}, command, error)) << c.text;
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "QorvServer: " + config.path() + ":" + c.message);
  }
  // Errors the command-line parser finds in the file's options are its own.
  ConfigFile unknown("data = d\ncolour = blue\n");
  // The unknown key colour is passed on as the option --colour and refused by the command-line
  // parser. Its message therefore carries no file name or line.
  CommandLine command;
  std::string error;
  EXPECT_FALSE(ParseCommandLine({"--config", unknown.path()}, command, error));
  EXPECT_EQ(error.substr(0, error.find('\n')), "QorvServer: unknown option: --colour");

  // command and error are reused from the previous call. The first-line comparison holds only if
  // each failing call replaces the earlier error rather than appending to it.
  EXPECT_FALSE(ParseCommandLine({"--config", "/nonexistent/QorvServer.conf"}, command, error));
  EXPECT_EQ(error.substr(0, error.find('\n')),
            "QorvServer: cannot read the configuration file /nonexistent/QorvServer.conf");
  // --config as the last word is caught as a missing value before any file is opened.
  EXPECT_FALSE(ParseCommandLine({"--data", "d", "--config"}, command, error));
  EXPECT_EQ(error.substr(0, error.find('\n')),
            "QorvServer: option --config needs a value: FILE, the configuration file");
}

}  // namespace
}  // namespace qorv::server
