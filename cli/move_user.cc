/*
 * Runs a MoveUser export on the source connection and turns the server's stream of progress
 * messages into printed percentage lines. RunMoveUser sends one export call, then loops: it
 * receives a framed message, parses its first field as a keyword and acts on it. "DisplayProc"
 * feeds MoveProgress and is acknowledged with "1". "quit" ends in success, while "quit_false" or
 * "0" end in failure with a reason. GrantMoveOnDestination opens its own connection to the
 * destination, and its Connection object drops that connection on every return.
 */
#include "cli/move_user.h"

#include <cstring>
#include <vector>

#include "cli/session.h"

namespace cli {
namespace {

// Progress messages are a keyword, a number, a file name and a number.
constexpr int kMessageBufferSize = 1024;

// -m wins when both -m and -n are given; with neither the export gets mode 0.
int ExportMode(const CommandOptions& options) {
  if (options.Has(kFlagDomainWithPc)) return 2;   // -m: without the configuration
  if (options.Has(kFlagDomainAccount)) return 1;  // -n
  return 0;
}

}  // namespace

// Kind 0 only records the total, kind 1 adds to the sum, and any other kind is ignored; none of
// these except a rising kind-1 percentage returns a value to print.
int MoveProgress::Update(int kind, unsigned long value) {
  if (kind == 0) {
    total_ = value;
    return -1;
  }
  if (kind != 1) return -1;
  sum_ += value;
  unsigned long long percent = 0;
  if (total_ != 0 && sum_ != 0) {
    // Up to a total of 10,000,000 the sum is multiplied first (sum 2,500 of 10,000 gives 25).
    // Above that the total is divided by 100 first (sum 12,500,000 of 50,000,000 gives 12,500,000
    // / 500,000 = 25), so a large sum is not multiplied by 100.
    percent = total_ <= 10000000ULL ? sum_ * 100 / total_ : sum_ / (total_ / 100);
  }
  // lastPrinted_ starts at 0, so 0% is never printed and only strictly rising values are. A sum
  // beyond the total gives more than 100, which is dropped without moving lastPrinted_.
  if (percent <= lastPrinted_ || percent > 100) return -1;
  lastPrinted_ = percent;
  return static_cast<int>(percent);
}

// The grant's fields are joined by "~~": the user name, then the source server name.
CommandResult GrantMoveOnDestination(const CommandOptions& options) {
  Connection destination;
  CommandResult result = ConnectAndLogon(options.destServer, options.destPort, options.destLogin,
                                         options.destPassword, destination);
  if (!result.ok) return result;
  if (!nqrCall(destination.get(), "nqsGrantUserMove", "%s~~%s", options.name.c_str(),
               options.server.c_str())) {
    return CommandResult::Failure(ConnectionError(destination.get()));
  }
  return CommandResult::Success();
}

// The organization is kDefaultOrganization unless -o was given.
CommandResult RunMoveUser(const CommandOptions& options, ConnectDescr* cd, std::ostream& out) {
  const std::string organization =
      options.Has(kFlagOrganization) ? options.organization : kDefaultOrganization;
  out << "Move User:" << options.name << " from:" << options.server << " to: " << options.destServer
      << std::endl;

  // The six export fields are joined by "~~": user, configuration, organization, destination
  // server, destination port and the mode from ExportMode.
  if (!nqrCall(cd, "nqsExportUserToServer", "%s~~%s~~%s~~%s~~%d~~%d", options.name.c_str(),
               options.configuration.c_str(), organization.c_str(), options.destServer.c_str(),
               options.destPort, ExportMode(options))) {
    return CommandResult::Failure(ConnectionError(cd));
  }

  MoveProgress progress;
  std::vector<char> message(kMessageBufferSize);
  std::vector<char> field(kMessageBufferSize);
  std::vector<char> file(kMessageBufferSize);
  // A first field that matches no keyword is ignored without an acknowledgment. The loop ends only
  // on "quit", "quit_false", "0" or a failed receive.
  for (;;) {
    if (!nqrReceiveMessageN(message.data(), kMessageBufferSize, cd)) {
      return CommandResult::Failure(ConnectionError(cd));
    }
    nqrSetStringToParseC(message.data(), cd);
    // Clearing the field first means a message with no parsable first field gives an empty
    // keyword, which matches nothing.
    field[0] = '\0';
    nqrGetNextArgN_s(field.data(), kMessageBufferSize, cd);
    const std::string first = field.data();

    if (first == "DisplayProc") {
      int kind = 0;
      unsigned long value = 0;
      // All three fields must parse before anything is printed. A short message is still
      // acknowledged below.
      if (nqrGetNextArg_int(&kind, cd) && nqrGetNextArgN_s(file.data(), kMessageBufferSize, cd) &&
          nqrGetNextArg_ulong(&value, cd)) {
        const int percent = progress.Update(kind, value);
        if (percent >= 0) {
          out << "Move User:" << options.name << " File:" << file.data()
              << " completed :" << percent << "%" << std::endl;
        }
      }
      // The "1" goes back after every DisplayProc, parsed or not, before the next message is
      // awaited.
      nqrSendMessageC("1", cd);
    } else if (first.compare(0, 10, "quit_false") == 0) {
      // The reason follows "quit_false" and one separator character, or comes as the
      // next field.
      std::string reason = first.size() > 11 ? first.substr(11) : "";
      // For example, "quit_false:disk full" gives "disk full" from the keyword field itself; a
      // bare "quit_false" takes the next field instead.
      if (reason.empty() && nqrGetNextArgN_s(field.data(), kMessageBufferSize, cd)) {
        reason = field.data();
      }
      return CommandResult::Failure(reason.empty() ? "Move User failed" : reason);
    } else if (first == "quit") {
      return CommandResult::Success();
    } else if (first == "0") {
      // The server's failure reply to the export itself; waiting on would never end.
      std::string reason;
      // An empty or missing reason falls back to the generic text below.
      if (nqrGetNextArgN_s(field.data(), kMessageBufferSize, cd)) reason = field.data();
      return CommandResult::Failure(reason.empty() ? "Move User failed" : reason);
    }
  }
}

}  // namespace cli
