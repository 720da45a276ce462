// User export packages: a folder holding "user.ini" (the user's record, the password
// still scrambled), "manifest.txt" (one line per data file: size, CRC-32 and name,
// TAB-separated) and "Data\..." (the user's data files). A package is what
// "nqsExportUser" writes, what "nqsImportUser" reads, and what travels between two
// servers when a user moves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "peers/server/users_table.h"

namespace qorv::server {

class Session;

// Progress of a long operation: code 0 announces the total in bytes, code 1 one file
// done (its name and size). Returns false when the client is gone.
using ProgressFn = std::function<bool(int code, const std::string& text, unsigned long value)>;

inline constexpr const char* kPackageUserFile = "user.ini";
inline constexpr const char* kPackageManifest = "manifest.txt";

struct ManifestEntry {
  uint64_t size = 0;
  uint32_t crc = 0;
  std::string name;  // relative, '/' between the parts
};

// Writes the package of `user` into `folder` (created; must not exist yet, and is
// removed again when the package cannot be completed). The configuration and flags
// written may be overridden (empty / negative: the user's).
bool WritePackage(Server& server, const UserRecord& user, const std::string& folder,
                  const std::string& configuration, int64_t flags, const ProgressFn& progress,
                  std::string& error);

// Reads a manifest. False (with `error`) when it is missing or malformed, or a name
// could leave the package.
bool ReadManifest(const std::string& folder, std::vector<ManifestEntry>& entries,
                  std::string& error);

// The size of a package's data files together, as its manifest gives them.
uint64_t TotalSize(const std::vector<ManifestEntry>& entries);

// Creates the user of the package in `organization` (empty: the package's; created
// below the root when missing) and moves its data in. Nothing is created when the
// user exists, the package is incomplete or a file's checksum is wrong.
bool ImportPackage(Session& session, const std::string& folder, const std::string& organization,
                   const ProgressFn& progress, std::string& error);

// The package folder for a client's package name: inside the transferred files'
// folder, or nullopt when the name could leave it.
std::optional<std::string> PackageFolder(Server& server, const std::string& name);

// Removes package folders below `parent` older than a day (left by failed moves).
void RemoveOldPackages(const std::string& parent);

}  // namespace qorv::server
