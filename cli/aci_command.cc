/*
 * Runs the ACI command over one connection `cd`. It checks the parameter file and uploads the
 * client list it names. It then asks for the database folder and sends one "nqsACIManageSend"
 * request. Finally it polls "nqsACIGetProgress" until completion or failure, reading each call's
 * answers in the order the server sends them. RunAciTemplate needs no connection and only writes
 * the template.
 */
#include "cli/aci_command.h"

#include <chrono>
#include <thread>
#include <vector>

#include "cli/aci_params.h"
#include "cli/session.h"
#include "platform/paths.h"

namespace cli {
namespace {

// Server messages and folders; the server keeps them well below this.
constexpr int kTextBufferSize = 1024;
// These two progress values end the polling loop; any other percentage keeps it asking.
constexpr int kProgressDone = 100;
constexpr int kProgressFailed = -1;

}  // namespace

// The empty folder means the current one; `options` and `out` are not used.
CommandResult RunAciTemplate(const CommandOptions&, std::ostream&) {
  if (!WriteAciTemplate("")) {
    return CommandResult::Failure(std::string("Can't create File ") + kAciTemplateName);
  }
  return CommandResult::Success();
}

CommandResult RunAci(const CommandOptions& options, ConnectDescr* cd, std::ostream& out,
                     const RunSettings& settings) {
  AciParameters params;
  std::string error;
  if (!ReadAciParameters(options.path, params, error)) return CommandResult::Failure(error);

  const std::string remoteName = AciRemoteName(params.clientListFile);
  // Uploaded under the name AciRemoteName gives, which the request below passes as its first
  // field.
  if (!nqrSendFile(cd, 8, params.clientListFile.c_str(), remoteName.c_str(), 0, 0, 1)) {
    std::string error = ConnectionError(cd);
    // The transport's text does not say which file; a Windows path in the parameter
    // file lives under the drive folders, which nobody guesses.
    if (!platform::PathExists(params.clientListFile)) {
      error += ": " + params.clientListFile + " (ACIFile in " + options.path + ", looked for as " +
               platform::LocalPath(params.clientListFile) + ")";
    }
    return CommandResult::Failure(error);
  }

  std::vector<char> text(kTextBufferSize);
  std::string databaseDir;
  // The database folder is optional: when the call or its answer fails, an empty folder is sent in
  // its place.
  if (nqrCall(cd, "nqsGetDatabaseDir", nullptr) &&
      nqrGetNextArgN_s(text.data(), kTextBufferSize, cd)) {
    databaseDir = text.data();
  }

  // The fields are separated by "~~" and travel in this order and count; the literal zeros and
  // empty strings fill positions this command does not set.
  if (!nqrCall(
          cd, "nqsACIManageSend",
          "%s~~%d~~%s~~%s~~%s~~%s~~%s~~%d~~%d~~%d~~%d~~%s~~%d~~%d~~%s~~%d~~%s~~%s~~%s~~%d~~%d~~%d",
          remoteName.c_str(), params.protectUsers, params.configFile.c_str(),
          params.organization.c_str(), params.clientInstallDir.c_str(),
          params.clientDataDir.c_str(), databaseDir.c_str(), 0, 0, params.installFlags,
          params.useMapi, "", 0, params.localStorage, params.packageDir.c_str(), params.useDmSweep,
          "", "", "", 0, params.compressFiles, 0)) {
    return CommandResult::Failure(ConnectionError(cd));
  }
  std::string serverMessage;
  int accepted = 0;
  if (nqrGetNextArgN_s(text.data(), kTextBufferSize, cd)) serverMessage = text.data();
  // If the number cannot be read `accepted` stays 0, so an unreadable answer counts as a refusal
  // with whatever message came before it.
  nqrGetNextArg_int(&accepted, cd);
  if (accepted == 0) return CommandResult::Failure(serverMessage);

  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.aciPollIntervalMs));
    if (!nqrCall(cd, "nqsACIGetProgress", "%d", 0)) {
      return CommandResult::Failure(ConnectionError(cd));
    }
    std::string message;
    int percent = 0;
    if (nqrGetNextArgN_s(text.data(), kTextBufferSize, cd)) message = text.data();
    // Without its percentage the answer cannot tell running from ended; asking again
    // would never stop.
    if (!nqrGetNextArg_int(&percent, cd)) return CommandResult::Failure(ConnectionError(cd));
    out << "ACI Progress Message: " << message << " Completed % = " << percent << std::endl;
    if (percent == kProgressDone) return CommandResult::Success();
    if (percent == kProgressFailed) {
      // A failure without a message of its own reports the text that came back with the accepted
      // request.
      return CommandResult::Failure(message.empty() ? serverMessage : message);
    }
  }
}

}  // namespace cli
