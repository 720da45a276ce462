// Server settings kept as groups of numbered fields in the store (server options,
// message-log settings, media management, data growth, data protection). Each group
// is read and written whole, in the field order of its wire format.
#pragma once

#include <string>
#include <vector>

#include "peers/server/store.h"

namespace qorv::server {

enum class SettingsGroupId {
  kServerOptions,
  kMessageLog,
  kMediaCurrent,
  kMediaOptions,
  kDataGrowth,
  kDataProtection,
};

// The stored fields of a group, its defaults where nothing was stored yet.
std::vector<std::string> ReadSettingsGroup(Transaction& tx, SettingsGroupId group);

}  // namespace qorv::server
