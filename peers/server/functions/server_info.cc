// What the command-line program and the stubs ask about the server itself: its
// computer name, default configuration, database folder, and the package-processing
// switch ("nqsFreeze" stops, "nqsUnFreeze" starts).
#include <string>

#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "platform/paths.h"

namespace qorv::server {

QORV_SERVER_FUNCTION("nqsGetComputerName", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(platform::ComputerName());
}

// The server's path of the default configuration; the stub keeps its bare name.
QORV_SERVER_FUNCTION("nqsGetDefaultConfigName", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  return Ok(ConfigurationWirePath(session.server(), DefaultConfiguration(tx)));
}

QORV_SERVER_FUNCTION("nqsGetDatabaseDir", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(WirePath(session.server().data_dir()));
}

namespace {

Reply SetPackageProcessing(Session& session, const Args& args, bool running) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  SetSetting(tx, "PackageProcessing", running ? "1" : "0");
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                running ? "Package processing started" : "Package processing stopped");
  tx.Event("serverconfigchanged");
  tx.Commit();
  return Ok();
}

}  // namespace

QORV_SERVER_FUNCTION("nqsFreeze", kLoggedIn) {
  return SetPackageProcessing(session, args, false);
}

QORV_SERVER_FUNCTION("nqsUnFreeze", kLoggedIn) {
  return SetPackageProcessing(session, args, true);
}

}  // namespace qorv::server
