/*
 * Runs the console installer from up to three folders in turn and returns the exit code of the
 * first run that starts, cut to its low four bits. RunConsoleInstaller and CopyConsoleImage first
 * write a response file. ResponseFile holds that file so it is deleted on every return. They then
 * pass the arguments to RunInstallerAttempts, which calls TryInstaller once per folder.
 * TryInstaller and RunAndWait share the g_notStarted flag, so a start failure gives -1 and the
 * next folder is tried.
 */
#include "setup/installer_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window_message.h"
#include "setup/console_keys.h"
#include "setup/response_file.h"

namespace ostrel {
namespace {

constexpr const char* kInstallerName = "Ostrelsetup.exe";
constexpr int kConsoleInUse = 7;

// Set by every failed start and cleared by every successful one, so after RunAndWait it tells a
// start failure from an exit code that equals an error code.
std::atomic<bool> g_notStarted{false};

// Removes the response file however the run ends.
struct ResponseFile {
  std::string path;
  ~ResponseFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

// One attempt: the installer in `folder` ("" our working folder, else PATH), started
// with `folder` as its working folder. The exit code, or -1 when it did not start.
int TryInstaller(const std::string& folder, const std::vector<std::string>& arguments) {
  std::string program =
      platform::LocalPath(platform::JoinPath(folder.empty() ? "." : folder, kInstallerName));
  if (access(program.c_str(), X_OK) != 0) {
    // When the installer is not executable there, an empty folder leaves the bare name for the
    // PATH search, and any other folder gives up this attempt.
    program = folder.empty() ? kInstallerName : "";
  }
  if (program.empty()) {
    g_notStarted = true;
    return -1;
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int code = RunAndWait(argv, folder.empty() ? "" : platform::LocalPath(folder));
  return LastChildNotStarted() ? -1 : code;
}

}  // namespace

int RunAndWait(const std::vector<std::string>& argv, std::string_view workingFolder) {
  pid_t pid = platform::StartProcess(argv, workingFolder);
  if (pid < 0) {
    g_notStarted = true;
    int error = platform::GetLastError();
    // An exit code of zero would read as success, so a start failure with no recorded error
    // becomes file-not-found.
    return error ? error : platform::kErrorFileNotFound;
  }
  g_notStarted = false;
  int exitCode = 0;
  if (platform::WaitProcess(pid, -1, &exitCode) != platform::WaitResult::kExited) {
    return platform::GetLastError();
  }
  return exitCode;
}

bool LastChildNotStarted() {
  return g_notStarted;
}

std::string InstallerFolder(const char* callerFolder) {
  if (callerFolder && *callerFolder) return callerFolder;
  return platform::DirName(
      platform::ModuleFileName(reinterpret_cast<const void*>(&InstallerFolder)));
}

int RunInstallerAttempts(std::string_view installerFolder,
                         const std::vector<std::string>& arguments) {
  std::string folder(installerFolder);
  for (const std::string& attempt : {std::string(), folder, platform::JoinPath(folder, "Ostrel")}) {
    int code = TryInstaller(attempt, arguments);
    // The first attempt that starts ends the loop; for example, exit code 23 gives 7.
    if (code >= 0) return code & 0xF;
  }
  return kInstallerNotStarted;
}

int RunConsoleInstaller(const char* callerFolder) {
  ResponseKind kind =
      PluginCount(CurrentConsole()) == 0 ? ResponseKind::kInstall : ResponseKind::kUpgrade;
  ResponseFile response{WriteResponseFile(kind)};
  if (response.path.empty()) return kResponseFileFailed;
  std::string folder = InstallerFolder(callerFolder);
  std::vector<std::string> arguments{"-O", "-A", "-V", "-XC", "-R" + response.path};
  int result = RunInstallerAttempts(folder, arguments);
  // The installer found a console still running. The broadcast asks running consoles to end, and
  // the one-second pause gives them time before the single retry.
  if (result == kConsoleInUse) {
    platform::BroadcastWindowMessage(CurrentConsole().terminateMessage);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    result = RunInstallerAttempts(folder, arguments);
  }
  return result;
}

int CopyConsoleImage(const char* destination, const char* callerFolder) {
  ResponseFile response{WriteResponseFile(ResponseKind::kCopyImage, destination)};
  if (response.path.empty()) return kResponseFileFailed;
  std::string folder = InstallerFolder(callerFolder);
  return RunInstallerAttempts(
      folder, {"-I" + folder + "\\cpyimage.isc", "-O", "-A", "-V", "-XC", "-R" + response.path});
}

}  // namespace ostrel
