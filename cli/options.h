// One command of the command-line program parsed into its settings. Pure: no I/O,
// so the command line and each command-file line go through the same code, and fuzz
// targets can call it.
#pragma once

#include <string>
#include <vector>

namespace cli {

enum class Command {
  kNone,
  kAddUser,
  kAddOrg,
  kDeleteUser,
  kMoveUser,
  kChangeOrg,
  kAci,
  kDeleteAllUsers,
  kStopPkg,
  kStartPkg,
};

// Which settings were given.
enum OptionFlag : unsigned {
  kFlagName = 0x01,
  kFlagPath = 0x02,
  kFlagOrganization = 0x04,
  kFlagConfiguration = 0x08,
  kFlagServer = 0x10,
  kFlagLogin = 0x20,
  kFlagDestination = 0x40,
  kFlagDomainAccount = 0x100,  // -n
  kFlagDomainWithPc = 0x400,   // -m
};

// The longest argument we take, command line or command file. Longer arguments are
// refused ("wrong parameter") rather than cut.
inline constexpr size_t kMaxArgumentLength = 255;

inline constexpr char kWrongParameter[] = "wrong parameter";
inline constexpr char kDefaultOrganization[] = "My Organization";

struct CommandOptions {
  Command command = Command::kNone;
  std::string name;
  std::string userPassword;
  std::string organization;
  std::string configuration;
  std::string server;
  int port = 0;
  std::string login;
  std::string password;
  std::string destServer;
  int destPort = 0;
  std::string destLogin;
  std::string destPassword;
  std::string path;
  unsigned flags = 0;

  bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

// The command word (any letter case) as a Command; kNone when unknown. The program
// modes (-f, Discovery, /PrintStringTable) are not commands.
Command CommandFromWord(const std::string& word);

// The fewest arguments, the program name included, that the command needs.
int MinimumArgumentCount(Command command);

// Parses `args` (args[0] is the program name, args[1] the command word) into
// `options`. False for an unknown command word, too few arguments, an option short of
// its values, a port that is not a number from 1 to 65535 or an argument longer than
// kMaxArgumentLength; `options` is then partly filled and must not be used.
bool ParseCommand(const std::vector<std::string>& args, CommandOptions& options);

// The positions in `args` (laid out as for ParseCommand) of the passwords: the second
// value of -l, the fourth of -d and AddUser's user password (its second positional
// argument or the second value of -u). Also for a line ParseCommand refuses, as far as
// its options go.
std::vector<size_t> PasswordPositions(const std::vector<std::string>& args);

}  // namespace cli
