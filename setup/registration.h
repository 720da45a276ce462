// Registering plug-ins with the console and removing them (and, with the last one, the
// console itself).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/console_keys.h"

namespace ostrel {

constexpr int kBadArgument = 1;
constexpr int kRegistryWriteFailed = 11;

// The registry's strings are UTF-8; the installer folder is the caller's, as it names
// files.
struct PluginRegistration {
  const char* name;
  const char* language;
  uint32_t flags;
  const char* pluginDll;
  const char* resourceDll;
  const char* helpFile;
  const char* messageHelpFile;
  const char* installerFolder;
};

// The whole registration: argument check, prerequisites, removal from the previous
// console (flags bit 0 clear), the installer run, then the registry. Returns the status
// code of RegisterOstrelPlugin.
int RegisterPlugin(const PluginRegistration& plugin);

// Removes the plug-in (or one language of it; names in UTF-8) from `console`; when no
// plug-in remains, ends its running consoles, runs its uninstaller and deletes its keys.
void RemovePlugin(const ConsoleVersion& console, const char* name, const char* language);

// Appends `folder` to the system search path unless one of its entries already names it
// (compared without regard to case or a trailing backslash). True when "Path" is right.
bool AddToSearchPath(std::string_view folder);

}  // namespace ostrel
