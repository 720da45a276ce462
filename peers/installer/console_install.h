// What the stand-in console installer does with a response file: install (or upgrade)
// the console under the shared-applications folder, or copy its installation image.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace installer {

// Exit codes of the installer.
constexpr int kDone = 0;
constexpr int kBadCommandLine = 2;
constexpr int kBadResponseFile = 3;
constexpr int kNoImageScript = 4;
constexpr int kWriteFailed = 5;
constexpr int kNoConsoleFiles = 6;  // the host is not beside the installer

// The value lines of each "[section]" of a response file (section names lower case).
using Response = std::map<std::string, std::vector<std::string>>;
bool ReadResponse(const std::string& path, Response& out);

// The folder in a "[destination_path]" line: `1,"C:\QN_APPSW"` gives C:\QN_APPSW.
std::string DestinationOf(const Response& response);

// Installs the console into "<destination>\Ostrel": the host program (Ostrel21, its
// library and web front end, copied from beside this installer), an uninstaller
// that removes the folders, the install log and the console's registry keys.
int InstallConsole(const Response& response);

// Copies the installation image (this program and the image script) to the destination.
int CopyImage(const Response& response, const std::string& imageScript);

}  // namespace installer
