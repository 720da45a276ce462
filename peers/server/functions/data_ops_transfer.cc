// Users leaving and joining the server, their data with them:
//   "nqsExportUser~~user~~package~~options"      writes a package (Files\<package>)
//   "nqsImportUser~~package~~organization~~options" creates the user of a package
//   "nqsExportUserToServer~~user~~configuration~~organization~~server~~port~~mode"
//       moves the user to another server: the package is sent there and imported by
//       it; this server then keeps the user, inactive, as moved. The target must
//       have granted the move ("nqsGrantUserMove", move_grants.cc)
//   "nqsImportUserFromServer~~server~~user~~admin~~password~~port~~0"
//       fetches the user's package from another server and imports it
// All four are long operations.
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/data_ops_long.h"
#include "peers/server/functions/data_ops_package.h"
#include "peers/server/functions/discovery.h"
#include "peers/server/message_log.h"
#include "peers/server/peer_client.h"
#include "peers/server/remove_unless_kept.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "transport/codec/scrambler.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

QORV_STORE_MIGRATION("data_ops", 1,
                     "CREATE TABLE moved_users("
                     "  name TEXT PRIMARY KEY COLLATE NOCASE, target TEXT NOT NULL,"
                     "  port INTEGER NOT NULL, moved TEXT NOT NULL);");

// Flags of the user-name forms a move may give the user on the target: 1 a domain
// account, 2 its second form (as the command-line program's -n and -m).
constexpr int64_t kDomainAccount = 0x20;
constexpr int64_t kDomainSecondForm = 0x100;

// A package name no other move of this server (nor another process) is given.
std::string UniqueName(const std::string& user) {
  static std::atomic<unsigned> counter{0};
  std::string safe;
  for (char c : user) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return safe + "_" + std::to_string(std::time(nullptr)) + "_" +
         std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::optional<UserRecord> FindUserRecord(Session& session, const std::string& name) {
  Transaction tx(session.store());
  std::optional<UserRecord> user = LoadUser(tx, name);
  tx.Commit();
  return user;
}

// The progress of a step the client is not told about.
ProgressFn NoProgress() {
  return [](int, const std::string&, unsigned long) { return true; };
}

// Calls `function` on the peer and follows the long operation it starts, its
// progress not passed on (the client hears of the files as they travel). False with
// `error`, the host before it, when either fails.
bool RunOnPeer(PeerClient& peer, const std::string& host, const std::string& function,
               const std::string& arguments, std::string& error) {
  if (!peer.Call(function, arguments) || !FollowPeerOperation(peer, NoProgress(), error)) {
    if (error.empty()) error = peer.error();
    error = host + ": " + error;
    return false;
  }
  return true;
}

// Sends the package in `folder` to the peer as `remote` (a name below its transferred
// files' folder): announces the total, sends "user.ini" and the manifest, then each
// data file, reporting it once sent. False when a send fails (with `error`) or the
// client is gone.
bool SendPackage(PeerClient& peer, const std::string& host, const std::string& folder,
                 const std::string& remote, const std::string& name,
                 const std::vector<ManifestEntry>& entries, const ProgressFn& progress,
                 std::string& error) {
  if (!progress(0, name, static_cast<unsigned long>(TotalSize(entries)))) return false;
  if (!peer.SendFile(folder + "/" + kPackageUserFile, remote + "\\" + kPackageUserFile) ||
      !peer.SendFile(folder + "/" + kPackageManifest, remote + "\\" + kPackageManifest)) {
    error = "Sending the user to " + host + " failed: " + peer.error();
    return false;
  }
  for (const ManifestEntry& entry : entries) {
    std::string wire = WirePath(entry.name);
    if (!peer.SendFile(folder + "/Data/" + entry.name, remote + "\\Data\\" + wire)) {
      error = "Sending " + wire + " to " + host + " failed: " + peer.error();
      return false;
    }
    if (!progress(1, wire, static_cast<unsigned long>(entry.size))) return false;
  }
  return true;
}

// Fetches the package the peer wrote into its folder `remote` ("Files\<package>")
// into `folder`: "user.ini" and the manifest, then, the total announced, each data
// file, reporting it once received. False when a fetch fails or the manifest cannot
// be read (with `error`), or the client is gone.
bool FetchPackage(PeerClient& peer, const std::string& host, const std::string& remote,
                  const std::string& folder, const std::string& name,
                  const ProgressFn& progress, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder + "/Data", ec);
  if (!peer.ReceiveFile(kPackageUserFile, remote, folder + "/" + kPackageUserFile) ||
      !peer.ReceiveFile(kPackageManifest, remote, folder + "/" + kPackageManifest)) {
    error = "Fetching the user from " + host + " failed: " + peer.error();
    return false;
  }
  std::vector<ManifestEntry> entries;
  if (!ReadManifest(folder, entries, error)) return false;
  if (!progress(0, name, static_cast<unsigned long>(TotalSize(entries)))) return false;
  for (const ManifestEntry& entry : entries) {
    fs::path local = fs::path(folder) / "Data" / entry.name;
    fs::create_directories(local.parent_path(), ec);
    std::string wire = WirePath(entry.name);
    if (!peer.ReceiveFile(wire, remote + "\\Data", local.string())) {
      error = "Fetching " + wire + " from " + host + " failed: " + peer.error();
      return false;
    }
    if (!progress(1, wire, static_cast<unsigned long>(entry.size))) return false;
  }
  return true;
}

// The user stays here, inactive and marked as moved, with its data: nothing is lost
// if the target is lost; an administrator deletes it when satisfied.
void RecordMove(Session& session, const UserRecord& user, const std::string& host, int port,
                const std::string& targetVersion) {
  Transaction tx(session.store());
  tx.Exec("UPDATE users SET active = 0 WHERE id = ?", user.id);
  tx.Exec(
      "INSERT OR REPLACE INTO moved_users(name, target, port, moved) VALUES (?, ?, ?, "
      "datetime('now', 'localtime'))",
      user.name, host, port);
  RememberServer(tx, host, port, targetVersion);
  LogAdminChange(tx, session,
                 "User " + user.name + " moved to " + host + ":" + std::to_string(port));
  tx.Event("user_modified\t" + user.name);
  tx.Commit();
}

QORV_SERVER_FUNCTION("nqsExportUser", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::string name = args.Text(0);
  std::optional<UserRecord> user = FindUserRecord(session, name);
  if (!user) return Fail("User " + name + " not found");
  std::optional<std::string> folder = PackageFolder(session.server(), args.Text(1));
  if (!folder) return Fail(RefusedPathText(args.Text(1)));
  return RunLongOperation(
      session, "Export user", name, [&](const ProgressFn& progress, std::string& error) {
        if (!WritePackage(session.server(), *user, *folder, "", -1, progress, error)) {
          return false;
        }
        Transaction tx(session.store());
        LogAdminChange(tx, session, "User " + name + " exported to " + args.Text(1));
        tx.Commit();
        return true;
      });
}

QORV_SERVER_FUNCTION("nqsImportUser", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::optional<std::string> folder = PackageFolder(session.server(), args.Text(0));
  std::error_code ec;
  if (!folder) return Fail(RefusedPathText(args.Text(0)));
  if (!fs::is_directory(*folder, ec))
    return Fail("The package " + args.Text(0) + " does not exist");
  std::string organization = args.Text(1);
  // A package that another server sent for a move is removed once imported.
  bool incoming = NormaliseClientPath(args.Text(0))->starts_with("Incoming/");
  return RunLongOperation(session, "Import user", args.Text(0),
                          [&](const ProgressFn& progress, std::string& error) {
                            if (!ImportPackage(session, *folder, organization, progress, error)) {
                              return false;
                            }
                            std::error_code ignored;
                            if (incoming) fs::remove_all(*folder, ignored);
                            return true;
                          });
}

QORV_SERVER_FUNCTION("nqsExportUserToServer", kLoggedIn) {
  if (!args.Has(6)) return Fail(args.CountError(6));
  std::string name = args.Text(0), configuration = args.Text(1), organization = args.Text(2),
              host = args.Text(3);
  int port = args.Int(4), mode = args.Int(5);
  if (host.empty()) return Fail("No target server given");
  if (port < 1 || port > 65535) return Fail("The target port " + args.Text(4) + " is not valid");
  if (mode < 0 || mode > 2) return Fail("Unknown move mode " + args.Text(5));
  std::optional<UserRecord> user = FindUserRecord(session, name);
  if (!user) return Fail("User " + name + " not found");
  if (!organization.empty()) user->organization = organization;
  int64_t flags = user->flags;
  if (mode == 1) flags |= kDomainAccount;
  if (mode == 2) flags |= kDomainAccount | kDomainSecondForm;

  return RunLongOperation(
      session, "Move user to " + host, name, [&](const ProgressFn& progress, std::string& error) {
        std::string outgoing = session.server().files_dir() + "/Outgoing";
        RemoveOldPackages(outgoing);
        std::string package = UniqueName(name);
        std::string folder = outgoing + "/" + package;
        // Packing reports no progress: the client hears about the files as they travel.
        if (!WritePackage(session.server(), *user, folder, configuration, flags, NoProgress(),
                          error)) {
          return false;
        }
        RemoveUnlessKept sent(folder);
        std::vector<ManifestEntry> entries;
        if (!ReadManifest(folder, entries, error)) return false;
        // This server holds no account of the target's: an administrator of the
        // target has granted the move to this server's address (move_grants.cc).
        PeerClient peer;
        if (!peer.Connect(host, port) || !peer.Call("nqsClaimUserMove", name)) {
          error = "Cannot log on to " + host + ": " + peer.error();
          return false;
        }
        std::string remote = "Incoming\\" + package;
        if (!SendPackage(peer, host, folder, remote, name, entries, progress, error) ||
            !RunOnPeer(peer, host, "nqsImportUser", remote + "~~" + user->organization + "~~0",
                       error)) {
          return false;
        }
        RecordMove(session, *user, host, port, peer.server_version());
        return true;
      });
}

// The password is taken as typed; one given in scrambled hexadecimal form is
// unscrambled first.
std::string PlainPassword(const std::string& given) {
  std::string plain;
  bool hex = !given.empty() && given.find_first_not_of("0123456789ABCDEF") == std::string::npos;
  if (hex && codec::UnscrambleHex(given, plain)) return plain;
  return given;
}

QORV_SERVER_FUNCTION("nqsImportUserFromServer", kLoggedIn) {
  if (!args.Has(6)) return Fail(args.CountError(6));
  std::string host = args.Text(0), name = args.Text(1), admin = args.Text(2);
  std::string password = PlainPassword(args.Text(3));
  int port = args.Int(4);
  if (host.empty()) return Fail("No source server given");
  if (name.empty()) return Fail("No user given");
  if (port < 1 || port > 65535) return Fail("The source port " + args.Text(4) + " is not valid");
  if (FindUserRecord(session, name)) return Fail("[60025] The user " + name + " already exists");

  return RunLongOperation(
      session, "Import user from " + host, name,
      [&](const ProgressFn& progress, std::string& error) {
        PeerClient peer;
        if (!peer.Connect(host, port) || !peer.Login(admin, password)) {
          error = "Cannot log on to " + host + ": " + peer.error();
          return false;
        }
        // The source packs the user into its transferred files' "Outgoing" folder; the
        // package lands in this server's "Incoming" folder, removed once imported.
        std::string package = UniqueName(name);
        if (!RunOnPeer(peer, host, "nqsExportUser", name + "~~Outgoing\\" + package + "~~0",
                       error)) {
          return false;
        }
        std::string incoming = session.server().files_dir() + "/Incoming";
        RemoveOldPackages(incoming);
        std::string folder = incoming + "/" + package;
        RemoveUnlessKept received(folder);
        if (!FetchPackage(peer, host, "Files\\Outgoing\\" + package, folder, name, progress,
                          error) ||
            !ImportPackage(session, folder, "", NoProgress(), error)) {
          return false;
        }
        Transaction tx(session.store());
        RememberServer(tx, host, port, peer.server_version());
        tx.Commit();
        return true;
      });
}

}  // namespace
}  // namespace qorv::server
