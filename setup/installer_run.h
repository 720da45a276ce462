// Running the console installer "Ostrelsetup.exe" and other child programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

constexpr int kResponseFileFailed = 12;
constexpr int kInstallerNotStarted = 13;

// Starts `argv` in `workingFolder` ("" keeps ours) and waits for it to end. Returns its
// exit code; when it cannot be started, the system error code, and the process-wide
// not-started flag is set (it is cleared by a start that succeeds).
int RunAndWait(const std::vector<std::string>& argv, std::string_view workingFolder);
bool LastChildNotStarted();

// The folder that holds the installer: `callerFolder` when given, else this library's.
std::string InstallerFolder(const char* callerFolder);

// Runs the installer with `arguments`: from our working folder (or PATH), then from the
// installer folder, then from its "Ostrel" subfolder, each time with that folder as the
// working folder. Our own working folder is never changed, so there is nothing to
// restore and other threads keep theirs. 13 when no attempt started it, else its exit
// code's low four bits.
int RunInstallerAttempts(std::string_view installerFolder,
                         const std::vector<std::string>& arguments);

// Installs or upgrades the console: a response file of kind 0 (no plug-in yet) or 1,
// then the installer; an exit code of 7 (a console still running) ends the running
// consoles and runs the installer once more. 12 when the response file cannot be written.
int RunConsoleInstaller(const char* callerFolder);

// Has the installer copy its installation image to `destination`. No retry on 7.
int CopyConsoleImage(const char* destination, const char* callerFolder);

}  // namespace ostrel
