#include "setup/registration.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_message.h"
#include "setup/installer_run.h"
#include "setup/prereqs.h"
#include "setup/text.h"

namespace ostrel {
namespace {

using platform::RegRoot;

constexpr const char* kEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr int kInstallerOk = 0;
constexpr int kConsoleInUse = 7;

const char* OrEmpty(const char* text) {
  return text ? text : "";
}

std::string_view WithoutTrailingSeparator(std::string_view path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return path;
}

// Deletes the plug-in's language keys that share the new code's first two letters
// ("ENG" gives way to "ENU"), unless the plug-in already has this very language.
void DropRelatedLanguages(const ConsoleVersion& console, const char* name,
                          std::string_view language) {
  if (platform::RegOpenKey(RegRoot::kLocalMachine, console.Locale(name, language)) == 0) return;
  std::string_view stem = language.substr(0, 2);
  for (const std::string& existing :
       platform::RegSubKeys(RegRoot::kLocalMachine, console.Locales(name))) {
    if (ContainsIgnoreCase(existing, stem)) {
      DeleteKeyTree(RegRoot::kLocalMachine, console.Locale(name, existing));
    }
  }
}

bool WriteRegistration(const ConsoleVersion& console, const PluginRegistration& plugin) {
  const std::string key = console.Plugin(plugin.name);
  if (platform::RegCreateKey(RegRoot::kLocalMachine, key) != 0 ||
      platform::RegSetString(RegRoot::kLocalMachine, key, "PluginDLL", OrEmpty(plugin.pluginDll)) ||
      platform::RegSetDword(RegRoot::kLocalMachine, key, "RegFlag", plugin.flags)) {
    return false;
  }
  DropRelatedLanguages(console, plugin.name, plugin.language);
  const std::string locale = console.Locale(plugin.name, plugin.language);
  if (platform::RegCreateKey(RegRoot::kLocalMachine, locale) != 0 ||
      platform::RegSetString(RegRoot::kLocalMachine, locale, "ResourceDLL",
                             OrEmpty(plugin.resourceDll)) ||
      platform::RegSetString(RegRoot::kLocalMachine, locale, "HelpFile",
                             OrEmpty(plugin.helpFile)) ||
      platform::RegSetString(RegRoot::kLocalMachine, locale, "MessageHelpFile",
                             OrEmpty(plugin.messageHelpFile))) {
    return false;
  }
  std::string consoleFolder;
  return ReadMachineString(console.key, "Path", consoleFolder) && AddToSearchPath(consoleFolder);
}

// Ends the running consoles, uninstalls the console and deletes its keys, also those of
// every user.
void RemoveConsole(const ConsoleVersion& console) {
  platform::BroadcastWindowMessage(console.terminateMessage);
  std::this_thread::sleep_for(std::chrono::seconds(1));

  // The console's installer named its files in the system code page, as our callers do.
  std::string uninstall;
  if (ReadMachineString(console.key, "UninstallString", uninstall)) {
    std::vector<std::string> argv = platform::SplitCommandLine(platform::Utf8ToAnsi(uninstall));
    if (!argv.empty()) RunAndWait(argv, "");
  }
  std::string log;
  if (ReadMachineString(console.key, "InstallLog", log) && !log.empty()) {
    unlink(platform::LocalPath(platform::Utf8ToAnsi(log)).c_str());
  }

  DeleteKeyTree(RegRoot::kLocalMachine, console.Plugins());
  DeleteKeyTree(RegRoot::kLocalMachine, console.key);
  DeleteKeyTree(RegRoot::kLocalMachine, console.unicodeKey);
  // The current user's hive is one of the users' hives on the original system.
  DeleteKeyTree(RegRoot::kCurrentUser, console.key);
  DeleteKeyTree(RegRoot::kCurrentUser, console.unicodeKey);
  for (const std::string& user : platform::RegSubKeys(RegRoot::kUsers, "")) {
    DeleteKeyTree(RegRoot::kUsers, user + "\\" + console.key);
    DeleteKeyTree(RegRoot::kUsers, user + "\\" + console.unicodeKey);
  }
}

}  // namespace

bool AddToSearchPath(std::string_view folder) {
  std::string path;
  bool exists = platform::RegGetString(RegRoot::kLocalMachine, kEnvironmentKey, "Path", path) == 0;
  std::string_view wanted = WithoutTrailingSeparator(folder);
  if (exists) {
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      std::string_view entry(path.data() + start, end - start);
      while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
      while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
      if (EqualsIgnoreCase(WithoutTrailingSeparator(entry), wanted)) return true;
      start = end + 1;
    }
  }
  std::string updated = path.empty() ? std::string(folder) : path + ";" + std::string(folder);
  return platform::RegSetString(RegRoot::kLocalMachine, kEnvironmentKey, "Path", updated,
                                /*expandable=*/true) == 0;
}

void RemovePlugin(const ConsoleVersion& console, const char* name, const char* language) {
  bool withLanguage = language && *language;
  if (!IsKeyName(name) || (withLanguage && !IsKeyName(language))) {
    // Nothing of ours can be named so; the console stays unless no plug-in is left.
  } else if (withLanguage) {
    DeleteKeyTree(RegRoot::kLocalMachine, console.Locale(name, language));
    if (platform::RegSubKeys(RegRoot::kLocalMachine, console.Locales(name)).empty()) {
      DeleteKeyTree(RegRoot::kLocalMachine, console.Plugin(name));
    }
  } else {
    DeleteKeyTree(RegRoot::kLocalMachine, console.Plugin(name));
  }
  if (PluginCount(console) == 0) RemoveConsole(console);
}

int RegisterPlugin(const PluginRegistration& plugin) {
  size_t languageLength = plugin.language ? CharacterCount(plugin.language) : 0;
  if (languageLength != 2 && languageLength != 3) return kBadArgument;
  // A name that is empty or holds a backslash would write into (or delete) the Plugins
  // key itself or another plug-in's key.
  if (!IsKeyName(plugin.name) || std::strchr(plugin.language, '\\')) return kBadArgument;

  if (int prerequisites = CheckPrerequisites()) return prerequisites;
  if ((plugin.flags & 1) == 0) RemovePlugin(PreviousConsole(), plugin.name, plugin.language);

  const ConsoleVersion& console = CurrentConsole();
  int result = RunConsoleInstaller(plugin.installerFolder);
  bool installed = platform::RegOpenKey(RegRoot::kLocalMachine, console.key) == 0;
  if (!installed) {
    // An installer that reports success without installing the console must not pass
    // for a registration.
    return result == kInstallerOk ? kInstallerNotStarted : result;
  }
  if (result != kInstallerOk && result != kConsoleInUse && result != kInstallerNotStarted) {
    return result;
  }
  if (!WriteRegistration(console, plugin)) {
    DeleteKeyTree(RegRoot::kLocalMachine, console.Plugin(plugin.name));
    return kRegistryWriteFailed;
  }
  return result;
}

}  // namespace ostrel
