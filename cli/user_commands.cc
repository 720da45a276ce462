/*
 * Implements the user and organization commands as calls on an already logged-on connection.
 * RunAddUser runs a sequence: it checks the domain-account name rules, gets a new user ID,
 * resolves the configuration, and adds the user. With -p, it then stores the path along with the
 * hex-encrypted password. A failure after the add has reached the server deletes the user again
 * through UndoAdd. The other three commands are each a single server call, and every failure
 * returns the connection's error text. None of them writes to the output stream.
 */
#include "cli/user_commands.h"

#include <vector>

#include "cli/messages.h"
#include "cli/session.h"

namespace cli {
namespace {

// kUserFlagNew is OR-ed into every add request. It is combined with 0, with kUserFlagDomain (for
// -n), or with kUserFlagDomainWithPc (for -m).
constexpr unsigned long kUserFlagDomain = 0x20;
constexpr unsigned long kUserFlagDomainWithPc = 0x120;
constexpr unsigned long kUserFlagNew = 0x400;
// A configuration name from the server; the server keeps them far shorter.
constexpr int kNameBufferSize = 1024;
// Output buffer for the encrypted, hex-converted password sent by nqsSetUserInfo.
constexpr int kHexBufferSize = 4096;

// Deletes the half-added user; its own failure does not change what we report.
void UndoAdd(const CommandOptions& options, ConnectDescr* cd) {
  nqrCall(cd, "nqsDeleteUser", "%s", options.name.c_str());
}

// Used for both users and organizations. The -o value applies only when the flag was given;
// otherwise the value is kDefaultOrganization.
std::string OrganizationOrDefault(const CommandOptions& options) {
  return options.Has(kFlagOrganization) ? options.organization : kDefaultOrganization;
}

}  // namespace

CommandResult RunAddUser(const CommandOptions& options, ConnectDescr* cd, std::ostream&) {
  unsigned long userFlags = 0;
  // -n and -m both require a backslash or '@' in the name, and -m additionally requires a ':'. For
  // example, "x@dom:PC1" passes with -m, "x@dom" fails -m at the colon check, and "x:PC1" fails at
  // the first check.
  if (options.Has(kFlagDomainAccount) || options.Has(kFlagDomainWithPc)) {
    if (options.name.find_first_of("\\@") == std::string::npos) {
      return CommandResult::Failure(MessageText(common::kMsgUserNameNeedsDomain));
    }
    userFlags = kUserFlagDomain;
    if (options.Has(kFlagDomainWithPc)) {
      if (options.name.find(':') == std::string::npos) {
        return CommandResult::Failure(MessageText(common::kMsgUserNameNeedsColon));
      }
      userFlags = kUserFlagDomainWithPc;
    }
  }

  unsigned long userId = 0;
  // The ID is fetched before anything is created, so a failure here returns without needing an
  // undo. The same ID is reused in nqsSetUserInfo.
  if (!nqrCall(cd, "nqsGetNewUserID", nullptr) || !nqrGetNextArg_ulong(&userId, cd)) {
    return CommandResult::Failure(ConnectionError(cd));
  }

  const std::string organization = OrganizationOrDefault(options);
  std::string configuration = options.configuration;
  // Without -c, the server's default configuration name is read into a 1024-byte buffer. The add
  // and the later nqsSetUserInfo both use it.
  if (!options.Has(kFlagConfiguration)) {
    std::vector<char> name(kNameBufferSize);
    if (!nqrCall(cd, "nqsGetDefaultConfigName", nullptr) ||
        !nqrGetNextArgN_s(name.data(), kNameBufferSize, cd)) {
      return CommandResult::Failure(ConnectionError(cd));
    }
    configuration = name.data();
  }

  // The plain password goes in the add request. Only nqsSetUserInfo receives it encrypted and
  // hex-converted.
  if (!nqrCall(cd, "nqsAddNewUser", "%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu~~%d~~%s~~%lu",
               options.name.c_str(), options.userPassword.c_str(), configuration.c_str(), "",
               userId, 1, 0, 0UL, 0, organization.c_str(), userFlags | kUserFlagNew)) {
    std::string error = ConnectionError(cd);
    // [60025]: the server refused before creating anything, so there is nothing to undo.
    if (error.find("[60025]") == std::string::npos) UndoAdd(options, cd);
    return CommandResult::Failure(error);
  }

  // Without -p the add is complete. With -p, any failure below undoes the add.
  if (!options.Has(kFlagPath)) return CommandResult::Success();

  std::vector<char> hex(kHexBufferSize);
  // A negative result from the encryption undoes the add and is reported as a wrong parameter, not
  // as a server error.
  if (nqrEnCryptAndConvToHexN(options.userPassword.c_str(), hex.data(), kHexBufferSize) < 0) {
    UndoAdd(options, cd);
    return CommandResult::Failure(kWrongParameter);
  }
  if (!nqrCall(cd, "nqsSetUserInfo", "%s~~%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu", options.name.c_str(),
               hex.data(), configuration.c_str(), options.path.c_str(), "", userId, 1, 0, 0UL)) {
    // The text is captured before UndoAdd, so the report shows the nqsSetUserInfo failure and not
    // whatever the following delete call leaves on cd.
    std::string error = ConnectionError(cd);
    UndoAdd(options, cd);
    return CommandResult::Failure(error);
  }
  return CommandResult::Success();
}

// The parent is the -o organization, or the default when -o was not given.
CommandResult RunAddOrg(const CommandOptions& options, ConnectDescr* cd, std::ostream&) {
  if (!nqrCall(cd, "nqsAddNewOrganization", "%s~~%s", options.name.c_str(),
               OrganizationOrDefault(options).c_str())) {
    return CommandResult::Failure(ConnectionError(cd));
  }
  return CommandResult::Success();
}

CommandResult RunDeleteUser(const CommandOptions& options, ConnectDescr* cd, std::ostream&) {
  if (!nqrCall(cd, "nqsDeleteUser", "%s", options.name.c_str())) {
    return CommandResult::Failure(ConnectionError(cd));
  }
  return CommandResult::Success();
}

// Sends options.organization as stored, whether or not -o was given.
CommandResult RunChangeOrg(const CommandOptions& options, ConnectDescr* cd, std::ostream&) {
  if (!nqrCall(cd, "nqsMoveNode", "%s~~%s", options.name.c_str(), options.organization.c_str())) {
    return CommandResult::Failure(ConnectionError(cd));
  }
  return CommandResult::Success();
}

}  // namespace cli
