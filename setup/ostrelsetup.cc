// The flat exports of the setup library and its ordinal table.
#include "setup/ostrelsetup.h"

#include <cstring>
#include <string>

#include "platform/registry.h"
#include "setup/console_keys.h"
#include "setup/installer_run.h"
#include "setup/prereqs.h"
#include "setup/registration.h"
#include "setup/shared_apps.h"

using platform::RegRoot;

namespace {

int CopyConsoleValue(const char* name, char* buffer) {
  std::string value;
  return ostrel::ReadMachineString(ostrel::CurrentConsole().key, name, value) &&
         ostrel::CopyToBuffer(value, buffer);
}

}  // namespace

int IsOstrelInstalled(void) {
  return platform::RegOpenKey(RegRoot::kLocalMachine, ostrel::CurrentConsole().key) == 0;
}

int GetOstrelVersion(char* version) {
  return CopyConsoleValue("Version", version);
}

int RegisterOstrelPlugin(const char* pluginName, const char* language, uint32_t flags,
                         const char* pluginDll, const char* resourceDll, const char* helpFile,
                         const char* messageHelpFile, const char* installerFolder) {
  return ostrel::RegisterPlugin({pluginName, language, flags, pluginDll, resourceDll, helpFile,
                                 messageHelpFile, installerFolder});
}

int DeregisterOstrelPlugin(const char* pluginName, const char* language, uint32_t flags) {
  if ((flags & 1) == 0) ostrel::RemovePlugin(ostrel::PreviousConsole(), pluginName, language);
  ostrel::RemovePlugin(ostrel::CurrentConsole(), pluginName, language);
  return 1;
}

int GetOstrelCoreExecutable(char* path) {
  return CopyConsoleValue("ExePath", path);
}

int GetOstrelPath(char* path) {
  return CopyConsoleValue("Path", path);
}

int GetOstrelPluginNum(void) {
  return ostrel::PluginCount(ostrel::CurrentConsole());
}

int IsOstrelPluginInstalled(const char* pluginName, const char* language) {
  if (!ostrel::IsKeyName(pluginName)) return 0;
  const ostrel::ConsoleVersion& console = ostrel::CurrentConsole();
  if (language && *language) {
    if (!ostrel::IsKeyName(language)) return 0;
    return platform::RegOpenKey(RegRoot::kLocalMachine, console.Locale(pluginName, language)) == 0;
  }
  return platform::RegOpenKey(RegRoot::kLocalMachine, console.Plugin(pluginName)) == 0;
}

int CheckOstrelPreReqs(void) {
  return ostrel::CheckPrerequisites();
}

int CopyOstrelImage(const char* destination, const char* installerFolder) {
  if (!destination || !*destination) return 1;
  return ostrel::CopyConsoleImage(destination, installerFolder);
}

int GetOstrelDiskSpaceRequired(OstrelDiskSpace* record) {
  if (!record) return 0;
  std::string root = ostrel::DriveRoot(ostrel::SharedAppsFolder());
  std::memset(record->drive, 0, sizeof record->drive);
  std::strncpy(record->drive, root.c_str(), sizeof record->drive - 1);
  record->count = IsOstrelInstalled() ? 0 : 1300;
  return 1;
}

template <typename F>
OstrelSetupEntry Entry(F* function) {
  return reinterpret_cast<OstrelSetupEntry>(function);
}

const OstrelSetupEntry OstrelSetupOrdinalTable[kOstrelSetupOrdinals] = {
    nullptr,
    Entry(&IsOstrelInstalled),
    Entry(&GetOstrelVersion),
    Entry(&RegisterOstrelPlugin),
    Entry(&DeregisterOstrelPlugin),
    Entry(&GetOstrelCoreExecutable),
    Entry(&GetOstrelPath),
    Entry(&GetOstrelPluginNum),
    Entry(&IsOstrelPluginInstalled),
    Entry(&CheckOstrelPreReqs),
    Entry(&CopyOstrelImage),
    Entry(&GetOstrelDiskSpaceRequired),
};
