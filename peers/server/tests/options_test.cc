// The server's command line: what each bad line is told, the help, the defaults.
#include "peers/server/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv::server {
namespace {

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
  };
  for (const Case& c : kCases) {
    CommandLine command;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, command, error));
    EXPECT_EQ(error.substr(0, error.find('\n')), c.first_line);
    EXPECT_NE(error.find("\nusage: QorvServer --data DIR"), std::string::npos) << error;
  }
}

TEST(ServerOptions, HelpAndDefaults) {
  for (const char* help : {"-h", "--help"}) {
    CommandLine command;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({help}, command, error)) << error;
    EXPECT_TRUE(command.show_help);
  }
  const std::string text = HelpText();
  for (const char* option : {"--data DIR", "--add-admin NAME PASSWORD", "--port N", "--bind ADDR",
                             "--register", "--server-version V", "--restricted",
                             "--log-max-entries N", "--log-max-days N", "-h, --help"}) {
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
  ASSERT_TRUE(ParseCommandLine({"--data", "d", "--add-admin", "viewer", "pw", "--restricted"},
                               command, error))
      << error;
  EXPECT_TRUE(command.admin_restricted);
  EXPECT_EQ(command.server.log_max_entries, 100000);
  EXPECT_EQ(command.server.log_max_days, 365);
  ASSERT_TRUE(ParseCommandLine({"--data", "d", "--log-max-entries", "0", "--log-max-days", "7"},
                               command, error))
      << error;
  EXPECT_EQ(command.server.log_max_entries, 0) << "0: no limit";
  EXPECT_EQ(command.server.log_max_days, 7);
}

}  // namespace
}  // namespace qorv::server
