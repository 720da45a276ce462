// Server paths and names that concern configurations and users:
//   "nqsSetDefaultConfigName~~name" answers the server's path of the new default
//   "nqsGetNextConfigFileName" answers a free configuration file name and its number
//   "nqsGetNameOfUserDB~~user" answers the path of the user's database file
//   "nqsCopyConfigFromServer/ToServer~~name~~file~~replace~~0": a configuration to or
//    from a file among the transferred files (a profile file naming it)
//   "nqsCopyBSFromServer/ToServer": backup sets are not kept by this server's store
#include <filesystem>

#include "peers/server/data_paths.h"
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/data_ops_paths.h"
#include "peers/server/functions/data_ops_users.h"
#include "peers/server/functions/settings_admin_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "platform/profile.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

QORV_SERVER_FUNCTION("nqsSetDefaultConfigName", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string name = ConfigurationName(args.Text(0));
  if (name.empty()) return Fail("No configuration given");
  Transaction tx(session.store());
  if (!ConfigurationExists(tx, name)) return Fail("The configuration " + name + " does not exist");
  SetSetting(tx, "DefaultConfig", name);
  LogAdminChange(tx, session, "Default configuration set to " + name);
  tx.Event("serverconfigchanged");
  tx.Commit();
  return Ok(ConfigurationWirePath(session.server(), name));
}

// "Config<n>.cfg" with the smallest n from 1 that no configuration uses yet.
QORV_SERVER_FUNCTION("nqsGetNextConfigFileName", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  for (int n = 1;; ++n) {
    std::string name = "Config" + std::to_string(n);
    if (!ConfigurationExists(tx, name)) {
      tx.Commit();
      return Ok(name + ".cfg", n);
    }
  }
}

QORV_SERVER_FUNCTION("nqsGetNameOfUserDB", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, args.Text(0));
  tx.Commit();
  if (!user) return Fail("User " + args.Text(0) + " not found");
  return Ok(WirePath(UserFolder(session.server(), *user) + "/user.cdb"));
}

std::optional<std::string> TransferFile(Session& session, const std::string& name) {
  std::optional<std::string> relative = NormaliseClientPath(name);
  if (!relative || relative->empty()) return std::nullopt;
  std::string path = session.server().files_dir() + "/" + *relative;
  if (!IsInsideFolder(session.server().files_dir(), path)) return std::nullopt;
  return path;
}

// Writes the configuration into a file that the client then fetches.
QORV_SERVER_FUNCTION("nqsCopyConfigFromServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::string name = ConfigurationName(args.Text(0));
  std::optional<std::string> file = TransferFile(session, args.Text(1));
  if (!file) return Fail(RefusedPathText(args.Text(1)));
  bool replace = args.Int(2) != 0;
  {
    Transaction tx(session.store());
    if (!ConfigurationExists(tx, name))
      return Fail("The configuration " + name + " does not exist");
  }
  std::error_code ec;
  if (fs::exists(*file, ec) && !replace)
    return Fail("The file " + args.Text(1) + " already exists");
  fs::remove(*file, ec);
  CreateParentFolders(*file);
  if (!platform::WriteProfileString(*file, "Configuration", "Name", name)) {
    return Fail("Cannot write " + args.Text(1));
  }
  return Ok();
}

// Creates the configuration named in a file the client has sent, under `name`.
QORV_SERVER_FUNCTION("nqsCopyConfigToServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::string name = ConfigurationName(args.Text(0));
  std::optional<std::string> file = TransferFile(session, args.Text(1));
  if (!file) return Fail(RefusedPathText(args.Text(1)));
  std::error_code ec;
  if (!fs::is_regular_file(*file, ec)) return Fail("The file " + args.Text(1) + " does not exist");
  if (platform::GetProfileString(*file, "Configuration", "Name", "").empty()) {
    return Fail("The file " + args.Text(1) + " holds no configuration");
  }
  if (name.empty()) name = platform::GetProfileString(*file, "Configuration", "Name", "");
  if (name.find("~~") != std::string::npos) return Fail("Invalid configuration name");
  Transaction tx(session.store());
  if (ConfigurationExists(tx, name)) {
    if (args.Int(2) == 0) return Fail("The configuration " + name + " already exists");
    tx.Commit();
    return Ok();
  }
  tx.Exec("INSERT INTO configurations(name) VALUES (?)", name);
  LogAdminChange(tx, session, "Configuration " + name + " copied to the server");
  tx.Event("clientconfigchanged\t" + name);
  tx.Commit();
  return Ok();
}

Reply NoBackupSets(const Args& args) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  return Fail("Backup sets cannot be copied: this server keeps no backup sets");
}

QORV_SERVER_FUNCTION("nqsCopyBSFromServer", kLoggedIn) {
  return NoBackupSets(args);
}
QORV_SERVER_FUNCTION("nqsCopyBSToServer", kLoggedIn) {
  return NoBackupSets(args);
}

}  // namespace
}  // namespace qorv::server
