#include "peers/server/functions/data_ops_package.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/message_log.h"
#include "peers/server/remove_unless_kept.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "platform/profile.h"
#include "platform/side_file.h"
#include "transport/codec/crc32.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSection = "User";

// The user's data files, relative names with '/', the "Logs" folder included.
std::vector<std::string> DataFiles(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return names;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
    names.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteKey(const std::string& file, const char* key, const std::string& value) {
  return platform::WriteProfileString(file, kSection, key, value);
}

std::string Key(const std::string& file, const char* key) {
  return platform::GetProfileString(file, kSection, key, "");
}

// Writes the package's "user.ini": the user's record, with `configuration` (empty:
// the user's) and `flags` (negative: the user's).
bool WritePackageUser(const std::string& folder, const UserRecord& user,
                      const std::string& configuration, int64_t flags, std::string& error) {
  std::string ini = folder + "/" + kPackageUserFile;
  bool ok =
      WriteKey(ini, "Name", user.name) && WriteKey(ini, "Password", user.password) &&
      WriteKey(ini, "Configuration", configuration.empty() ? user.configuration : configuration) &&
      WriteKey(ini, "Organization", user.organization) &&
      WriteKey(ini, "UserID", std::to_string(user.user_id)) && WriteKey(ini, "Text4", user.text4) &&
      WriteKey(ini, "Text5", user.text5) && WriteKey(ini, "Int6", std::to_string(user.int6)) &&
      WriteKey(ini, "Int7", std::to_string(user.int7)) &&
      WriteKey(ini, "Int8", std::to_string(user.int8)) &&
      WriteKey(ini, "Unsigned8", std::to_string(user.unsigned8)) &&
      WriteKey(ini, "Unsigned9", std::to_string(user.unsigned9)) &&
      WriteKey(ini, "Int9", std::to_string(user.int9)) &&
      WriteKey(ini, "Flags", std::to_string(flags >= 0 ? flags : user.flags)) &&
      WriteKey(ini, "Active", std::to_string(user.active)) &&
      WriteKey(ini, "Protected", std::to_string(user.protected_flag));
  if (!ok) error = "Cannot write " + ini;
  return ok;
}

// Copies the user's data files from `source` into the package's "Data" folder and
// writes the manifest, announcing the total and then each file.
bool CopyDataIntoPackage(const std::string& folder, const fs::path& source, const std::string& name,
                    const ProgressFn& progress, std::string& error) {
  std::error_code ec;
  std::vector<std::string> files = DataFiles(source);
  uint64_t total = 0;
  for (const std::string& file : files) total += fs::file_size(source / file, ec);
  if (!progress(0, name, static_cast<unsigned long>(total))) {
    error = "The client has gone";
    return false;
  }
  std::ostringstream manifest;
  for (const std::string& file : files) {
    fs::path target = fs::path(folder) / "Data" / file;
    fs::create_directories(target.parent_path(), ec);
    if (!fs::copy_file(source / file, target, fs::copy_options::overwrite_existing, ec)) {
      error = "Cannot copy " + file + ": " + ec.message();
      return false;
    }
    uint32_t crc = 0;
    uint64_t size = 0;
    if (!codec::Crc32OfFile(target.string(), crc, size)) {
      error = "Cannot read " + file;
      return false;
    }
    manifest << size << '\t' << crc << '\t' << file << '\n';
    if (!progress(1, WirePath(file), static_cast<unsigned long>(size))) {
      error = "The client has gone";
      return false;
    }
  }
  std::ofstream out(folder + "/" + kPackageManifest, std::ios::binary);
  out << manifest.str();
  out.close();
  if (!out) {
    error = "Cannot write the manifest";
    return false;
  }
  return true;
}

// The user a package's "user.ini" describes, in `organization` (empty: the package's,
// or "My Organization" when it names none). False when it holds no valid user name.
bool ReadPackageUser(const std::string& folder, const std::string& organization,
                     UserRecord& user, std::string& error) {
  std::string ini = folder + "/" + kPackageUserFile;
  user.name = Key(ini, "Name");
  if (user.name.empty() || BreaksReply(user.name)) {
    error = "The package holds no valid user name";
    return false;
  }
  user.password = Key(ini, "Password");
  user.configuration = Key(ini, "Configuration");
  user.organization = organization.empty() ? Key(ini, "Organization") : organization;
  if (user.organization.empty()) user.organization = "My Organization";
  if (BreaksReply(user.organization)) {
    error = BreaksReplyText("organization name");
    return false;
  }
  user.text4 = Key(ini, "Text4");
  user.text5 = Key(ini, "Text5");
  auto number = [&](const char* key) { return std::strtoll(Key(ini, key).c_str(), nullptr, 10); };
  user.int6 = number("Int6");
  user.int7 = number("Int7");
  user.int8 = number("Int8");
  user.unsigned8 = number("Unsigned8");
  user.unsigned9 = number("Unsigned9");
  user.int9 = number("Int9");
  user.flags = number("Flags");
  user.active = number("Active");
  user.protected_flag = number("Protected");
  return true;
}

// Every file of the manifest is in the package, of its size and checksum: checked
// before anything changes.
bool CheckPackageData(const std::string& folder, const std::vector<ManifestEntry>& entries,
                      std::string& error) {
  for (const ManifestEntry& entry : entries) {
    uint32_t crc = 0;
    uint64_t size = 0;
    if (!codec::Crc32OfFile((fs::path(folder) / "Data" / entry.name).string(), crc, size) ||
        size != entry.size || crc != entry.crc) {
      error = "The package's file " + WirePath(entry.name) + " is missing or damaged";
      return false;
    }
  }
  return true;
}

// No user of that name yet, and nothing in the data folder it would be given.
bool CheckUserIsNew(Session& session, const UserRecord& user, const std::string& dataFolder,
                    std::string& error) {
  {
    Transaction tx(session.store());
    if (FindUser(tx, user.name)) {
      error = "[60025] The user " + user.name + " already exists";
      return false;
    }
  }
  std::error_code ec;
  if (fs::exists(dataFolder, ec) && !fs::is_empty(dataFolder, ec)) {
    error = "The data folder " + WirePath(UserFolderRelative(user)) + " is not empty";
    return false;
  }
  return true;
}

// Creates `staging` (with the folders above it); it must not exist yet.
bool CreateStagingFolder(const std::string& staging, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(staging).parent_path(), ec);
  if (!fs::create_directory(staging, ec) || ec) {
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    error = "Cannot create the data folder: " + ec.message();
    return false;
  }
  return true;
}

// Copies the package's data files into `staging`, reporting each, and puts them on
// the disk: a package received for a move is removed once imported.
bool CopyDataOutOfPackage(const std::string& folder, const std::vector<ManifestEntry>& entries,
                        const std::string& staging, const ProgressFn& progress,
                        std::string& error) {
  std::error_code ec;
  for (const ManifestEntry& entry : entries) {
    fs::path target = fs::path(staging) / entry.name;
    fs::create_directories(target.parent_path(), ec);
    if (!fs::copy_file(fs::path(folder) / "Data" / entry.name, target,
                       fs::copy_options::overwrite_existing, ec)) {
      error = "Cannot copy " + WirePath(entry.name) + ": " + ec.message();
      return false;
    }
    if (!progress(1, WirePath(entry.name), static_cast<unsigned long>(entry.size))) {
      error = "The client has gone";
      return false;
    }
  }
  if (!platform::SyncTree(staging)) {
    error = "Cannot write the data to the disk: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Inserts the imported user: its organization (created below the root when missing),
// its configuration (the default one when the package's is unknown here) and a new
// user id.
void InsertImportedUser(Transaction& tx, UserRecord& user) {
  std::optional<int64_t> org = FindOrganization(tx, user.organization);
  if (!org) {
    tx.Exec("INSERT INTO organizations(name, parent_id) VALUES (?, ?)", user.organization,
            kRootOrganizationId);
    org = tx.LastInsertId();
    tx.Event("organization_created\t" + user.organization);
  }
  if (user.configuration.empty() || !ConfigurationExists(tx, user.configuration)) {
    user.configuration = DefaultConfiguration(tx);
  }
  unsigned long id = std::stoul(GetSetting(tx, "NextUserID", "1000"));
  SetSetting(tx, "NextUserID", std::to_string(id + 1));
  user.user_id = static_cast<int64_t>(id);
  user.org_id = *org;
  InsertUser(tx, user);
}

// Renames `staging` to `finalFolder`, which may be missing or an empty leftover
// folder, and puts the rename on the disk.
bool MoveIntoPlace(const std::string& staging, const std::string& finalFolder) {
  std::error_code ec;
  fs::create_directories(fs::path(finalFolder).parent_path(), ec);
  fs::remove(finalFolder, ec);  // an empty leftover folder
  fs::rename(staging, finalFolder, ec);
  if (ec) return false;
  platform::SyncFile(fs::path(finalFolder).parent_path().string());
  return true;
}

}  // namespace

std::optional<std::string> PackageFolder(Server& server, const std::string& name) {
  return PathBelow(server.files_dir(), name);
}

bool WritePackage(Server& server, const UserRecord& user, const std::string& folder,
                  const std::string& configuration, int64_t flags, const ProgressFn& progress,
                  std::string& error) {
  std::error_code ec;
  // The folder is claimed by creating it: a package of that name, finished or still
  // being written by another session, is never written into nor removed.
  fs::create_directories(fs::path(folder).parent_path(), ec);
  bool created = fs::create_directory(folder, ec);
  if (!created) {
    if (!ec || ec == std::errc::file_exists) {
      error = "The package " + folder.substr(server.files_dir().size() + 1) + " already exists";
    } else {
      error = "Cannot create the package folder: " + ec.message();
    }
    return false;
  }
  RemoveUnlessKept package(folder);
  fs::create_directories(folder + "/Data", ec);
  if (ec) {
    error = "Cannot create the package folder: " + ec.message();
    return false;
  }
  if (!WritePackageUser(folder, user, configuration, flags, error) ||
      !CopyDataIntoPackage(folder, UserFolder(server, user), user.name, progress, error)) {
    return false;
  }
  package.Keep();
  return true;
}

bool ReadManifest(const std::string& folder, std::vector<ManifestEntry>& entries,
                  std::string& error) {
  std::ifstream in(folder + "/" + kPackageManifest, std::ios::binary);
  if (!in) {
    error = "The package has no manifest";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      error = "The package's manifest is malformed";
      return false;
    }
    ManifestEntry entry;
    entry.size = std::stoull(line.substr(0, tab1));
    entry.crc = static_cast<uint32_t>(std::stoul(line.substr(tab1 + 1, tab2 - tab1 - 1)));
    std::optional<std::string> name = NormaliseClientPath(line.substr(tab2 + 1));
    if (!name || name->empty()) {
      error = "The package names a file outside it: " + line.substr(tab2 + 1);
      return false;
    }
    entry.name = *name;
    entries.push_back(entry);
  }
  return true;
}

uint64_t TotalSize(const std::vector<ManifestEntry>& entries) {
  uint64_t total = 0;
  for (const ManifestEntry& entry : entries) total += entry.size;
  return total;
}

bool ImportPackage(Session& session, const std::string& folder, const std::string& organization,
                   const ProgressFn& progress, std::string& error) {
  UserRecord user;
  std::vector<ManifestEntry> entries;
  if (!ReadPackageUser(folder, organization, user, error) ||
      !ReadManifest(folder, entries, error) || !CheckPackageData(folder, entries, error)) {
    return false;
  }
  std::string finalFolder = UserFolder(session.server(), user);
  if (!CheckUserIsNew(session, user, finalFolder, error)) return false;
  // A staging folder of this import alone: another import of the same user name must
  // not empty it or add its files to it.
  std::string staging = platform::SideName(finalFolder, "importing");
  if (!CreateStagingFolder(staging, error)) return false;
  RemoveUnlessKept stagingGuard(staging);
  if (!progress(0, user.name, static_cast<unsigned long>(TotalSize(entries)))) {
    error = "The client has gone";
    return false;
  }
  if (!CopyDataOutOfPackage(folder, entries, staging, progress, error)) return false;
  try {
    Transaction tx(session.store());
    if (FindUser(tx, user.name)) {
      error = "[60025] The user " + user.name + " already exists";
      return false;
    }
    InsertImportedUser(tx, user);
    LogAdminChange(tx, session,
                   "User " + user.name + " imported into " + user.organization + " (" +
                       std::to_string(entries.size()) + " files)");
    tx.Event("user_created\t" + user.name);
    // The data goes into place before the user is committed: a failure here leaves
    // neither the user nor its data.
    if (!MoveIntoPlace(staging, finalFolder)) {
      error = "Cannot move the data into place";
      return false;
    }
    stagingGuard.Keep();
    RemoveUnlessKept placed(finalFolder);
    tx.Commit();
    placed.Keep();
  } catch (const StoreError& e) {
    error = std::string("Database error: ") + e.what();
    return false;
  }
  return true;
}

void RemoveOldPackages(const std::string& parent) {
  std::error_code ec;
  auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code timeError;
    if (it->is_directory(timeError) && it->last_write_time(timeError) < limit && !timeError) {
      fs::remove_all(it->path(), timeError);
    }
  }
}

}  // namespace qorv::server
