/*
 * Writes the program's help text to a caller-supplied stream. WriteUsage prints the full command
 * summary, headed by the program path in upper case. WritePackageUsage prints only the two package
 * commands. Neither function keeps state, so they can be called in any order and any number of
 * times.
 */
#include "cli/usage.h"

#include <cctype>
#include <string>

namespace cli {
namespace {

// Shared by the -n and -m examples below, so the two examples show the same account.
constexpr char kExampleAccount[] = "jsmith@mydomain";

}  // namespace

// The program path is printed once, upper-cased, on the command-list line. Each option block ends
// with an indented description line.
void WriteUsage(std::string_view programPath, std::ostream& out) {
  std::string upper(programPath);
  // Each char is cast to unsigned char before toupper, because a negative char value is undefined
  // for toupper. For example, "tool.exe" becomes "TOOL.EXE". Non-letters pass through unchanged.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  out << "\nExecutes QorvServer commands:\n";
  out << upper << " AddUser | AddOrg | DeleteUser | MoveUser | ChangeOrg| ACI |-f \n";
  out << "\n\tAddUser     <user>[-n|-m] [-o <organization>] [-c <configuration>]\n"
         "\t\t    [-p <data path>] [-s <server> <port>] -l <login> <password>";
  out << "\t            Adds a new user to the local or a remote server.\n\n";
  // The -n and -m notes both print the example account. The -m form appends ":MYPC" to show where
  // the PC name goes.
  out << "\t            -n: <user> is a domain account. E.g: " << kExampleAccount << ".\n";
  out << "\t            -m: <user> is a domain account and PC name is included.\n";
  out << "\t                E.g: " << kExampleAccount << ":MYPC.\n";
  out << "\n\tAddOrg      <organization> [-o <parent>] [-s <server> <port>]\n"
         "\t\t    -l <login> <password>";
  out << "\t            Adds a new Organization to the local or a remote server.\n";
  out << "\n\tDeleteUser  <user> [-s <server> <port>] -l <login> <password>";
  out << "\t            Deletes a user from the local or a remote server.\n";
  out << "\n\tMoveUser    <user> [-n|-m][-s <server> <port>] -l <login> <password>\n"
         "\t\t    -d <server> <port> <login> <password>";
  // The MoveUser description spells out three things: which server each of -s, -d and -l refers
  // to, and the two move modes -n and -m.
  out << "\t            Moves the user with his configuration from the local or\n"
         "\t            a remote server to another. If his configuration exists\n"
         "\t            on the destination server it must be identical. On the\n"
         "\t            destination server a default configuration must be exists\n"
         "\t            -n: Move user with his configuration termlessly. Only a\n"
         "\t                default configuration must exists on the dest. server\n"
         "\t            -m: Move the user without his configuration.\n"
         "\t            -s: Server the user removed from.\n"
         "\t            -d: Server the user moved to and account to log in.\n"
         "\t            -l: Account to log in to the source server.\n";
  out << "\n\tChangeOrg   <user>|<Organization> -o <organization> [-s <server> <port>]\n"
         "\t\t    -l <login> <password>";
  out << "\t            Moves the user/organization to the given organization\n";
  // The ACI entry covers two uses. With a parameter file it generates a package. With bare -p it
  // writes the parameter file into the current directory.
  out << "\n\tACI         ACI [-s <server> <port>] -l <login> <password>\n"
         "\t\t    -p <ACI-Parameter File>: Generates an ACI Package.\n";
  out << "\n\t            ACI -p: Generates an ACIParams.ini file in the current Dir.\n";
  out << "\n\t-f          <file path>: Reads the commands from a text file";
}

// Lists only the start and stop package commands. Each has the same optional server and required
// login arguments as the other commands.
void WritePackageUsage(std::ostream& out) {
  out << "\n\tStartPKG [-s <server> <port>] -l <login> <password>";
  out << "\n\tStopPKG [-s <server> <port>] -l <login> <password>";
}

}  // namespace cli
