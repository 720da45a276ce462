/*
 * Builds the registry key paths of the current and previous console versions and provides helpers
 * for them: reading a machine-wide string, copying text into a fixed path buffer, counting
 * plug-ins and deleting a key with its subkeys. Each plug-in path grows from the version's Plugins
 * key, so Plugin("P") of key K is K\Plugins\P and Locale("P", "de") is K\Plugins\P\Locale\de.
 */
#include "setup/console_keys.h"

#include <cstring>
#include <vector>

#include "platform/window_message.h"
#include "setup/ostrelsetup.h"

namespace ostrel {
namespace {

using platform::RegRoot;

// Built when the library loads, so the two terminate messages are registered then.
const ConsoleVersion kCurrent{"Software\\Quintaris\\Ostrel2.1",
                              "Software\\Quintaris\\Ostrel2.1 Unicode",
                              platform::RegisterWindowMessage("Ostrel2.1_Terminate")};
const ConsoleVersion kPrevious{"Software\\Quintaris\\Ostrel2.0",
                               "Software\\Quintaris\\Ostrel2.0 Unicode",
                               platform::RegisterWindowMessage("Ostrel2.0_Terminate")};

constexpr size_t kSubkeyBatch = 128;

}  // namespace

std::string ConsoleVersion::Plugin(std::string_view name) const {
  return Plugins() + "\\" + std::string(name);
}

std::string ConsoleVersion::Locales(std::string_view name) const {
  return Plugin(name) + "\\Locale";
}

std::string ConsoleVersion::Locale(std::string_view name, std::string_view language) const {
  return Locales(name) + "\\" + std::string(language);
}

const ConsoleVersion& CurrentConsole() {
  return kCurrent;
}
const ConsoleVersion& PreviousConsole() {
  return kPrevious;
}

bool IsKeyName(const char* name) {
  // Null, empty and any name with a backslash are refused, since a backslash would make the name a
  // path rather than one key.
  return name && *name && std::strchr(name, '\\') == nullptr;
}

bool ReadMachineString(std::string_view key, std::string_view name, std::string& out) {
  return platform::RegGetString(RegRoot::kLocalMachine, key, name, out) == 0;
}

bool CopyToBuffer(const std::string& text, char* buffer) {
  // The size test leaves room for the terminator, so text of kOstrelPathSize - 1 characters still
  // fits.
  if (!buffer || text.size() >= static_cast<size_t>(kOstrelPathSize)) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

int PluginCount(const ConsoleVersion& console) {
  if (platform::RegOpenKey(RegRoot::kLocalMachine, console.Plugins()) != 0) return 0;
  return static_cast<int>(platform::RegSubKeys(RegRoot::kLocalMachine, console.Plugins()).size());
}

bool DeleteKeyTree(RegRoot root, std::string_view key) {
  if (platform::RegDeleteKey(root, key, false) == 0) return true;
  // A key that cannot be opened counts as already gone, so deleting a missing key returns true.
  if (platform::RegOpenKey(root, key) != 0) return true;
  // Subkeys go in batches; a batch that removes nothing ends the attempt rather than
  // looping on a key that cannot be deleted.
  for (int batch = 0; batch < 1024; ++batch) {
    std::vector<std::string> subkeys = platform::RegSubKeys(root, key);
    if (subkeys.empty()) break;
    // Each pass deletes at most 128 subkeys and then lists again, so keys beyond the first batch
    // are reached on later passes; at most 1024 passes run.
    if (subkeys.size() > kSubkeyBatch) subkeys.resize(kSubkeyBatch);
    bool progress = false;
    for (const std::string& subkey : subkeys) {
      progress |= DeleteKeyTree(root, std::string(key) + "\\" + subkey);
    }
    if (!progress) break;
  }
  // The result is that of this final delete, so a subkey that survived makes the whole call false.
  return platform::RegDeleteKey(root, key, false) == 0;
}

}  // namespace ostrel
