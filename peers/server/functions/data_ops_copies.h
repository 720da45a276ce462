// Copies of configurations and backup sets (save sets) to and from files among the
// server's transferred files, so that a client can fetch one and send it to another
// server. The file is text: a first line "QorvCopy 1", then one TAB-separated record a
// line ("config", "value", "set", "entry"), with "\t", "\n" and "\\" escaped.
#pragma once

#include <string>

#include "peers/server/store.h"

namespace qorv::server {

// The copy text of configuration `name`: its values and, with `withSets`, its save
// sets; or of the one save set `set` of it when `set` is not empty.
std::string DumpConfiguration(Transaction& tx, const std::string& name, bool withSets,
                              const std::string& set);

// Loads a copy text into the store. The configuration (and set) are renamed to
// `configuration` (and `set`) when those are not empty. A configuration or set that
// exists is refused unless `replace`, which replaces it whole. False with `error`.
bool LoadCopy(Transaction& tx, const std::string& text, const std::string& configuration,
              const std::string& set, bool replace, std::string& loaded, std::string& error);

}  // namespace qorv::server
