// QorvGUIS: opens the management console with the server-administration plug-in
// selected. It has no window of its own; command-line arguments are ignored.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "setup/ostrelsetup.h"

namespace {

constexpr const char* kPluginParameter = "\"-plugin:Calvara Pelloric Server\" ";
constexpr const char* kWarning = "Unable to start Explorer GUI";

using GetCoreExecutableFunction = int (*)(char*);

std::string OwnFolder() {
  return platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&OwnFolder)));
}

// The console's executable, asked of the setup library through its ordinal table.
// "" when the library or the console cannot be found. The library stays loaded.
std::string ConsoleExecutable(const std::string& ownFolder) {
  void* library = nullptr;
  for (const std::string& candidate :
       {ownFolder + "/../lib/libOSTREL21STP.so", ownFolder + "/libOSTREL21STP.so",
        std::string("libOSTREL21STP.so")}) {
    library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) break;
  }
  if (!library) return "";
  auto* table = static_cast<const OstrelSetupEntry*>(dlsym(library, "OstrelSetupOrdinalTable"));
  if (!table || !table[kOrdGetOstrelCoreExecutable]) return "";
  auto getCoreExecutable =
      reinterpret_cast<GetCoreExecutableFunction>(table[kOrdGetOstrelCoreExecutable]);
  char path[kOstrelPathSize] = {};
  return getCoreExecutable(path) ? path : "";
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders(path);
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool HasDesktop() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The warning goes to standard error, and to the desktop when there is one.
void ShowWarning(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  if (HasDesktop() && OnPath("notify-send")) {
    platform::StartDetached({"notify-send", "--icon=dialog-warning", text});
  }
}

}  // namespace

int main() {
  std::string ownFolder = OwnFolder();
  std::string console = ConsoleExecutable(ownFolder);
  if (console.empty()) {
    ShowWarning(kWarning);
    return 0;
  }
  std::vector<std::string> argv{platform::LocalPath(console)};
  for (std::string& parameter : platform::SplitCommandLine(kPluginParameter)) {
    argv.push_back(std::move(parameter));
  }
  // As with the shell's "open", the outcome of the start is not examined.
  platform::StartDetached(argv, ownFolder);
  return 0;
}
