/*
 * Runs one parsed command against a server. RunCommand parses the arguments. RunParsedCommand
 * fills in the local server when -s is absent, grants a MoveUser on the destination first, and
 * connects and logs on only when -l is given. Dispatch then checks the flags each command needs
 * before calling it. The Connection object closes the source connection on every return, including
 * after a caught NqrConnectionLost, and RunCommand makes sure a failure never carries an empty
 * text.
 */
#include "cli/run_command.h"

#include "cli/aci_command.h"
#include "cli/local_server.h"
#include "cli/move_user.h"
#include "cli/options.h"
#include "cli/package_commands.h"
#include "cli/session.h"
#include "cli/user_commands.h"
#include "platform/paths.h"

namespace cli {
namespace {

// Every bit in `flags` must be set, not just one.
bool HasAll(const CommandOptions& options, unsigned flags) {
  return (options.flags & flags) == flags;
}

CommandResult Dispatch(const CommandOptions& options, ConnectDescr* cd, std::ostream& out,
                       const RunSettings& settings) {
  // Any missing setting, or kNone, yields "wrong parameter".
  const CommandResult wrong = CommandResult::Failure(kWrongParameter);
  switch (options.command) {
    case Command::kAddUser:
      return HasAll(options, kFlagName | kFlagLogin) ? RunAddUser(options, cd, out) : wrong;
    case Command::kAddOrg:
      return HasAll(options, kFlagName | kFlagLogin) ? RunAddOrg(options, cd, out) : wrong;
    case Command::kDeleteUser:
      return HasAll(options, kFlagName | kFlagLogin) ? RunDeleteUser(options, cd, out) : wrong;
    case Command::kMoveUser:
      return HasAll(options, kFlagName | kFlagLogin | kFlagDestination)
                 ? RunMoveUser(options, cd, out)
                 : wrong;
    case Command::kChangeOrg:
      // ChangeOrg needs the login and -o but no name.
      return HasAll(options, kFlagLogin | kFlagOrganization) ? RunChangeOrg(options, cd, out)
                                                             : wrong;
    // With -l and a non-empty -p path the ACI runs on the server. A -p with no path and no -l
    // writes the template without any connection.
    case Command::kAci:
      if (HasAll(options, kFlagLogin | kFlagPath) && !options.path.empty()) {
        return RunAci(options, cd, out, settings);
      }
      if (options.Has(kFlagPath) && options.path.empty() && !options.Has(kFlagLogin)) {
        return RunAciTemplate(options, out);
      }
      return wrong;
    case Command::kDeleteAllUsers:
      // These three need only -l; DeleteAllUsers's -l values are the access code checked in
      // RunParsedCommand.
      return options.Has(kFlagLogin) ? RunDeleteAllUsers(options, cd, out) : wrong;
    case Command::kStopPkg:
      return options.Has(kFlagLogin) ? RunStopPkg(options, cd, out) : wrong;
    case Command::kStartPkg:
      return options.Has(kFlagLogin) ? RunStartPkg(options, cd, out) : wrong;
    case Command::kNone:
      break;
  }
  return wrong;
}

CommandResult RunParsedCommand(CommandOptions& options, std::ostream& out,
                               const RunSettings& settings) {
  if (!options.Has(kFlagServer)) {
    // Without -s the command goes to this computer's own server at LocalServerPort.
    options.server = platform::ComputerName();
    options.port = LocalServerPort();
  }

  Connection connection;
  try {
    // The destination of a move is checked (and grants the move) before the source is
    // connected: the transport would hand back the source connection for a destination
    // of the same host name (two servers on one computer), and the check would log on
    // there.
    if (options.command == Command::kMoveUser &&
        HasAll(options, kFlagName | kFlagLogin | kFlagDestination)) {
      // The grant opens and drops its own connection, so no source connection is listed yet.
      CommandResult checked = GrantMoveOnDestination(options);
      if (!checked.ok) return checked;
    }
    // Without -l nothing connects, and Dispatch gets a null descriptor; only the ACI template path
    // accepts that.
    if (options.Has(kFlagLogin)) {
      CommandResult connected = Connect(options.server, options.port, connection);
      if (!connected.ok) return connected;
      if (options.command == Command::kDeleteAllUsers) {
        // No logon: the fixed access code stands in for an account.
        if (options.login != kUnattendedAccessCode || options.password != kUnattendedAccessCode) {
          return CommandResult::Failure(kWrongAccount);
        }
      } else {
        CommandResult logon = Logon(connection.get(), options.login, options.password);
        if (!logon.ok) return logon;
      }
    }
    return Dispatch(options, connection.get(), out, settings);
  } catch (const NqrConnectionLost&) {
    std::string error = ConnectionError(connection.get());
    return CommandResult::Failure(error.empty() ? "Connection lost: " + options.server : error);
  }
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& args, std::ostream& out,
                         const RunSettings& settings) {
  CommandOptions options;
  // Any parse failure, whatever its cause, gives the same "wrong parameter" text.
  if (!ParseCommand(args, options)) return CommandResult::Failure(kWrongParameter);
  CommandResult result = RunParsedCommand(options, out, settings);
  // A bare "0" reply leaves the connection's error text empty; an empty line would
  // tell the user nothing.
  if (!result.ok && result.errorText.empty()) result.errorText = kNoReasonGiven;
  return result;
}

}  // namespace cli
