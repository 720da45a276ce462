/*
 * Turns one argument list into CommandOptions and finds where the passwords sit in it. A table
 * pairs each command word with its Command and its fewest arguments. ParseCommand looks up
 * args[1], checks the length and count of the arguments, takes the positional name, then walks the
 * options. Each option consumes a fixed number of following values and sets a flag.
 * PasswordPositions repeats that walk with the same value counts but never refuses, so the two
 * walks must be changed together. All word matching ignores letter case.
 */
#include "cli/options.h"

#include <strings.h>

#include <algorithm>

namespace cli {
namespace {

// strcasecmp makes "-O" equal "-o" and "moveuser" equal "MoveUser".
bool Equal(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

struct CommandWord {
  const char* word;
  Command command;
  int minimumArgs;
};

// The counts include the program name and the command word. MoveUser's 11 is program, word, name,
// "-l" with login and password, and "-d" with server, port, login and password. AddUser's 6 is
// program, word, name and "-l" with two values.
constexpr CommandWord kCommands[] = {
    {"AddUser", Command::kAddUser, 6},
    {"AddOrg", Command::kAddOrg, 6},
    {"DeleteUser", Command::kDeleteUser, 6},
    {"MoveUser", Command::kMoveUser, 11},
    {"ChangeOrg", Command::kChangeOrg, 8},
    {"ACI", Command::kAci, 6},
    {"DeleteAllUsers", Command::kDeleteAllUsers, 5},
    {"StopPKG", Command::kStopPkg, 5},
    {"StartPKG", Command::kStartPkg, 5},
};

// Commands whose first argument after the command word is a name.
bool TakesName(Command command) {
  switch (command) {
    case Command::kAddUser:
    case Command::kAddOrg:
    case Command::kDeleteUser:
    case Command::kMoveUser:
    case Command::kChangeOrg:
      return true;
    default:
      return false;
  }
}

// Any word starting with '-' counts here, known or not, so a positional name can never begin with
// '-'.
bool IsOption(const std::string& arg) {
  return !arg.empty() && arg[0] == '-';
}

// The option words this program knows (any letter case).
bool IsOptionWord(const std::string& arg) {
  // Only the "-p" handling uses this list, to decide whether the next word is a path.
  for (const char* word : {"-o", "-c", "-s", "-l", "-d", "-p", "-u", "-n", "-m"}) {
    if (Equal(arg, word)) return true;
  }
  return false;
}

// A TCP port written in decimal digits, 1 to 65535. Anything else would reach another
// port: the socket layer keeps the low 16 bits, and text reads as 0.
bool ParsePort(const std::string& text, int& port) {
  // The five-character cap keeps the digit loop far from int overflow. "65536" passes the length
  // check but fails the range check, "080" reads as 80, and "+80" fails on the '+'.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

// The first table entry whose word matches is returned.
Command CommandFromWord(const std::string& word) {
  for (const CommandWord& entry : kCommands) {
    if (Equal(word, entry.word)) return entry.command;
  }
  return Command::kNone;
}

// kNone is in no entry, so it gets 0.
int MinimumArgumentCount(Command command) {
  for (const CommandWord& entry : kCommands) {
    if (entry.command == command) return entry.minimumArgs;
  }
  return 0;
}

bool ParseCommand(const std::vector<std::string>& args, CommandOptions& options) {
  // Resetting first means every call starts from an empty CommandOptions, even when it returns
  // false early.
  options = CommandOptions{};
  if (args.size() < 2) return false;
  for (const std::string& arg : args) {
    // The length limit covers every argument, args[0] and the command word included, before the
    // word is looked up.
    if (arg.size() > kMaxArgumentLength) return false;
  }
  options.command = CommandFromWord(args[1]);
  if (options.command == Command::kNone) return false;

  const int argc = static_cast<int>(args.size());
  // "ACI -p" alone writes the parameter file template: exactly three arguments.
  const bool aciTemplate = options.command == Command::kAci && argc == 3;
  // For example, "prog AddUser bob -l adm pw" has 6 arguments and passes.
  if (!aciTemplate && argc < MinimumArgumentCount(options.command)) return false;

  size_t i = 2;
  // The name is taken positionally only when the word after the command does not start with '-'.
  // For AddUser, a second such word is the user password.
  if (TakesName(options.command) && i < args.size() && !IsOption(args[i])) {
    options.name = args[i++];
    options.flags |= kFlagName;
    if (options.command == Command::kAddUser && i < args.size() && !IsOption(args[i])) {
      options.userPassword = args[i++];
    }
  }

  // True when `count` values follow position i.
  auto has = [&](size_t count) { return i + count < args.size(); };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (Equal(arg, "-o") || Equal(arg, "-c")) {
      if (!has(1)) return false;
      const bool org = Equal(arg, "-o");
      (org ? options.organization : options.configuration) = args[++i];
      options.flags |= org ? kFlagOrganization : kFlagConfiguration;
    } else if (Equal(arg, "-s")) {
      if (!has(2)) return false;
      options.server = args[++i];
      // A bad port refuses the whole line, not just the option.
      if (!ParsePort(args[++i], options.port)) return false;
      options.flags |= kFlagServer;
    } else if (Equal(arg, "-l")) {
      if (!has(2)) return false;
      options.login = args[++i];
      options.password = args[++i];
      options.flags |= kFlagLogin;
    } else if (Equal(arg, "-d")) {
      if (!has(4)) return false;
      options.destServer = args[++i];
      if (!ParsePort(args[++i], options.destPort)) return false;
      options.destLogin = args[++i];
      options.destPassword = args[++i];
      options.flags |= kFlagDestination;
    } else if (Equal(arg, "-p")) {
      // The path is optional: an option word after "-p" is the next option, not a path.
      if (has(1) && !IsOptionWord(args[i + 1])) options.path = args[++i];
      options.flags |= kFlagPath;
    } else if (Equal(arg, "-u")) {
      const bool addUser = options.command == Command::kAddUser;
      if (!has(addUser ? 2 : 1)) return false;
      // -u replaces any positional name. For AddUser it needs two values, the name and the
      // password.
      options.name = args[++i];
      if (addUser) options.userPassword = args[++i];
      options.flags |= kFlagName;
    } else if (Equal(arg, "-n")) {
      options.flags |= kFlagDomainAccount;
    } else if (Equal(arg, "-m")) {
      options.flags |= kFlagDomainWithPc;
    }
    // Any other word is skipped.
  }
  // True here does not mean the command has every setting it needs; Dispatch checks the flags.
  return true;
}

// Walks the options with the value counts ParseCommand takes, but never gives up.
std::vector<size_t> PasswordPositions(const std::vector<std::string>& args) {
  std::vector<size_t> positions;
  if (args.size() < 2) return positions;
  const Command command = CommandFromWord(args[1]);
  const bool addUser = command == Command::kAddUser;
  // The positional name is skipped unrecorded; only AddUser's second positional word is a password
  // position.
  size_t i = 2;
  if (TakesName(command) && i < args.size() && !IsOption(args[i])) {
    ++i;
    if (addUser && i < args.size() && !IsOption(args[i])) positions.push_back(i++);
  }
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    size_t values = 0;
    size_t secret = 0;  // which of the values is a password, counted from 1; 0: none
    if (Equal(arg, "-o") || Equal(arg, "-c")) {
      values = 1;
    } else if (Equal(arg, "-s")) {
      values = 2;
    } else if (Equal(arg, "-l")) {
      // For example, in "prog AddUser bob pw -l adm secret" the positions are 3 (pw) and 6
      // (secret).
      values = secret = 2;
    } else if (Equal(arg, "-d")) {
      values = secret = 4;
    } else if (Equal(arg, "-u")) {
      values = addUser ? 2 : 1;
      secret = addUser ? 2 : 0;
    } else if (Equal(arg, "-p")) {
      // This uses the same path rule as ParseCommand, so both walks land on the same next option.
      values = i + 1 < args.size() && !IsOptionWord(args[i + 1]) ? 1 : 0;
    }
    // A truncated -l or -d whose password is missing adds no position.
    if (secret != 0 && i + secret < args.size()) positions.push_back(i + secret);
    // The clamp stops i at the last index. For example, "-d" at index 5 of 8 arguments has only 2
    // values left, so i becomes 7 and the loop ends.
    i += std::min(values, args.size() - 1 - i);
  }
  return positions;
}

}  // namespace cli
