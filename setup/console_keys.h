// Where the console and its plug-ins are registered: the keys of the current console
// (2.1) and of the previous one (2.0), which registration can remove, all under the
// machine-wide root.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry.h"

namespace ostrel {

struct ConsoleVersion {
  std::string key;            // "Software\Quintaris\Ostrel2.1": its presence means installed
  std::string unicodeKey;     // companion key, removed with the console
  unsigned terminateMessage;  // registered window message that ends running consoles

  std::string Plugins() const { return key + "\\Plugins"; }
  std::string Plugin(std::string_view name) const;
  std::string Locales(std::string_view name) const;
  std::string Locale(std::string_view name, std::string_view language) const;
};

const ConsoleVersion& CurrentConsole();
const ConsoleVersion& PreviousConsole();

// True when `name` can name a plug-in or a language key: not empty, no backslash.
bool IsKeyName(const char* name);

// A plain or expandable string of the machine-wide root; false for a missing value or
// one of another type.
bool ReadMachineString(std::string_view key, std::string_view name, std::string& out);

// Copies `text` into a caller's buffer of kOstrelPathSize characters; false (buffer
// untouched) when the buffer is null or the text does not fit.
bool CopyToBuffer(const std::string& text, char* buffer);

// The number of registered plug-ins of a console version; 0 when its Plugins key
// cannot be opened.
int PluginCount(const ConsoleVersion& console);

// Deletes a key: a plain delete first, else its subkeys (collected at most 128 at a
// time) the same way and then the key. True when the key is gone.
bool DeleteKeyTree(platform::RegRoot root, std::string_view key);

}  // namespace ostrel
