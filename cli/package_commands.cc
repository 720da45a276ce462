/*
 * Three server-wide commands, each a single call without arguments on the given connection; their
 * options and output stream go unused.
 */
#include "cli/package_commands.h"

#include "cli/session.h"

namespace cli {
namespace {

// A null format sends the bare function name. A refused call returns the connection's error text.
CommandResult CallWithoutArguments(ConnectDescr* cd, const char* function) {
  if (!nqrCall(cd, function, nullptr)) return CommandResult::Failure(ConnectionError(cd));
  return CommandResult::Success();
}

}  // namespace

CommandResult RunDeleteAllUsers(const CommandOptions&, ConnectDescr* cd, std::ostream&) {
  return CallWithoutArguments(cd, "nqsDeleteAllUsers");
}

CommandResult RunStopPkg(const CommandOptions&, ConnectDescr* cd, std::ostream&) {
  return CallWithoutArguments(cd, "nqsFreeze");
}

CommandResult RunStartPkg(const CommandOptions&, ConnectDescr* cd, std::ostream&) {
  return CallWithoutArguments(cd, "nqsUnFreeze");
}

}  // namespace cli
