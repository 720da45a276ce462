// The flat exports of the setup library and its ordinal table. Callers' strings are in
// the system code page; what reaches the registry is converted to its UTF-8 here and
// back on the way out.
#include "setup/ostrelsetup.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "setup/console_keys.h"
#include "setup/installer_run.h"
#include "setup/prereqs.h"
#include "setup/registration.h"
#include "setup/shared_apps.h"

using platform::RegRoot;

namespace {

// A caller's string (system code page) as the registry's UTF-8, for the length of one
// call. Null stays null, so an absent argument still reads as absent.
class HiveText {
 public:
  explicit HiveText(const char* ansi)
      : present_(ansi != nullptr), utf8_(ansi ? platform::AnsiToUtf8(ansi) : std::string()) {}
  const char* get() const { return present_ ? utf8_.c_str() : nullptr; }

 private:
  bool present_;
  std::string utf8_;
};

// A console value handed to the caller in its code page; the buffer's limit applies to
// what the caller receives.
int CopyConsoleValue(const char* name, char* buffer) {
  std::string value;
  return ostrel::ReadMachineString(ostrel::CurrentConsole().key, name, value) &&
         ostrel::CopyToBuffer(platform::Utf8ToAnsi(value), buffer);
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
  // Everything but the installer folder goes into the registry; that folder names files.
  HiveText name(pluginName), code(language), dll(pluginDll), resources(resourceDll), help(helpFile),
      messageHelp(messageHelpFile);
  return ostrel::RegisterPlugin({name.get(), code.get(), flags, dll.get(), resources.get(),
                                 help.get(), messageHelp.get(), installerFolder});
}

int DeregisterOstrelPlugin(const char* pluginName, const char* language, uint32_t flags) {
  HiveText name(pluginName), code(language);
  if ((flags & 1) == 0) ostrel::RemovePlugin(ostrel::PreviousConsole(), name.get(), code.get());
  ostrel::RemovePlugin(ostrel::CurrentConsole(), name.get(), code.get());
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
  HiveText name(pluginName), code(language);
  if (!ostrel::IsKeyName(name.get())) return 0;
  const ostrel::ConsoleVersion& console = ostrel::CurrentConsole();
  if (language && *language) {
    if (!ostrel::IsKeyName(code.get())) return 0;
    return platform::RegOpenKey(RegRoot::kLocalMachine, console.Locale(name.get(), code.get())) ==
           0;
  }
  return platform::RegOpenKey(RegRoot::kLocalMachine, console.Plugin(name.get())) == 0;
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
