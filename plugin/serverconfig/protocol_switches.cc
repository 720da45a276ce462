#include "plugin/serverconfig/protocol_switches.h"

#include <strings.h>

#include <string>

#include "platform/registry.h"

namespace {

constexpr const char* kKey = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration\\";
// The value is read into a buffer of 20 bytes of two-byte characters: nine characters
// and the terminator.
constexpr size_t kMaxCharacters = 9;

bool SwitchedOn(const char* name) {
  std::string value;
  if (platform::RegGetString(platform::RegRoot::kCurrentUser, kKey, name, value) != 0) return false;
  if (value.size() > kMaxCharacters) value.resize(kMaxCharacters);
  return strcasecmp(value.c_str(), "Yes") == 0;
}

}  // namespace

ProtocolSwitches ReadProtocolSwitches() { return {SwitchedOn("Modem"), SwitchedOn("Folder")}; }
