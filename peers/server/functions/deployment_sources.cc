// Where the console's deployment and data protection pages get their choices from:
// the tape backup servers this server can hand its data to, and the server folder the
// client packages are stored in.
#include <string>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/settings_groups.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "platform/paths.h"

namespace qorv::server {

// The tape backup servers: this computer (a tape product installed beside the server)
// and the one the data protection settings name, when that is another. Answered as
// the count and one field per name.
QORV_SERVER_FUNCTION("nqsGetMerovantServers", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  std::vector<std::string> names = {platform::ComputerName()};
  {
    Transaction tx(session.store());
    std::string stored = ReadSettingsGroup(tx, SettingsGroupId::kDataProtection).front();
    if (!stored.empty() && stored != names.front()) names.push_back(stored);
  }
  Reply reply = Ok(static_cast<int>(names.size()));
  for (const std::string& name : names) internal::AppendField(reply.body, name);
  return reply;
}

// The folder under which the server writes the packages of each deployment request.
QORV_SERVER_FUNCTION("nqsGetRemoteFolder", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(WirePath(session.server().data_dir() + "/Packages"));
}

}  // namespace qorv::server
