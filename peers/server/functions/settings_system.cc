// What the server tells about its own computer: drives, disk space, folders and
// domain membership. Folder names from clients are relative to the data folder and
// never reach outside it; answers name folders the same way, with "\" between parts.
// Lists travel as one text with "|" between the names (a character no file name of
// the product's file systems may hold), cut so that the text fits the clients'
// 1024-byte buffers.
#include <dirent.h>
#include <netdb.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

// The clients copy each text into a 1024-byte buffer.
constexpr size_t kMaxText = 1023;

// File systems that hold no user data and are not offered as drives.
bool IsPseudoFileSystem(const std::string& type) {
  static const std::set<std::string> kPseudo = {
      "proc",       "sysfs",    "devtmpfs", "devpts",    "cgroup",      "cgroup2",
      "securityfs", "pstore",   "debugfs",  "tracefs",   "mqueue",      "hugetlbfs",
      "configfs",   "fusectl",  "bpf",      "autofs",    "binfmt_misc", "rpc_pipefs",
      "nsfs",       "efivarfs", "ramfs",    "selinuxfs", "squashfs",    "overlay_internal"};
  return kPseudo.count(type) != 0;
}

// The mount points of this computer's real file systems, in mount order.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    if (IsPseudoFileSystem(type)) continue;
    if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
  }
  return points;
}

// Appends names joined by "|" while they fit `limit` characters; returns how many.
int JoinNames(const std::vector<std::string>& names, size_t first, size_t most, size_t limit,
              std::string& out) {
  int count = 0;
  for (size_t i = first; i < names.size() && (most == 0 || static_cast<size_t>(count) < most);
       ++i) {
    size_t extra = names[i].size() + (out.empty() ? 0 : 1);
    if (out.size() + extra > limit) break;
    if (!out.empty()) out += '|';
    out += names[i];
    ++count;
  }
  return count;
}

// Subfolder names of `folder`, sorted, leaving out names a list cannot carry.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name.find('|') != std::string::npos || name.find("~~") != std::string::npos) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The folder whose disk a drive text means: a mount point this server listed, or a
// folder inside the data folder ("" and "C:\" style names: the data folder's disk).
std::optional<std::string> DiskFolder(Session& session, const std::string& drive) {
  std::vector<std::string> points = MountPoints();
  if (std::find(points.begin(), points.end(), drive) != points.end()) return drive;
  if (drive.size() >= 2 && drive[1] == ':' &&
      drive.find_first_not_of(":\\/", 1) == std::string::npos) {
    return session.server().data_dir();
  }
  return ConfinedPath(session.server().data_dir(), drive);
}

// Byte counts travel as two unsigned 32-bit values: the high part, then the low part.
Reply DiskReply(uint64_t bytes) {
  return Ok(static_cast<unsigned long>(bytes >> 32),
            static_cast<unsigned long>(bytes & 0xFFFFFFFFu));
}

Reply DiskSpace(Session& session, const Args& args, bool total) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::optional<std::string> folder = DiskFolder(session, args.Text(0));
  if (!folder) return Fail(RefusedPathText(args.Text(0)));
  struct statvfs info {};
  if (statvfs(folder->c_str(), &info) != 0) {
    return Fail("Cannot read the disk of " + args.Text(0) + ": " + std::strerror(errno));
  }
  uint64_t blocks = total ? info.f_blocks : info.f_bavail;
  return DiskReply(blocks * static_cast<uint64_t>(info.f_frsize));
}

QORV_SERVER_FUNCTION("nqsHWDiskGetTotal", kLoggedIn) {
  return DiskSpace(session, args, true);
}
QORV_SERVER_FUNCTION("nqsHWDiskGetFree", kLoggedIn) {
  return DiskSpace(session, args, false);
}

// The argument is the caller's buffer size; the answer never exceeds it.
QORV_SERVER_FUNCTION("nqsGetLogicalDriveStrings", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  int size = args.Int(0);
  if (size <= 1) return Fail("The buffer size must be greater than 1");
  std::string out;
  JoinNames(MountPoints(), 0, 0, std::min(kMaxText, static_cast<size_t>(size) - 1), out);
  return Ok(out);
}

// Folder, index of the first subfolder wanted, most subfolders wanted (0: as many as
// fit). Answers the names and how many were given.
QORV_SERVER_FUNCTION("nqsGetSubDirs", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::optional<std::string> folder = ConfinedPath(session.server().data_dir(), args.Text(0));
  if (!folder) return Fail(RefusedPathText(args.Text(0)));
  std::error_code ec;
  if (!fs::is_directory(*folder, ec)) return Fail("The folder " + args.Text(0) + " does not exist");
  int first = args.Int(1), most = args.Int(2);
  if (first < 0 || most < 0) return Fail("The index and count must not be negative");
  std::string out;
  int count = JoinNames(SubFolders(*folder), static_cast<size_t>(first), static_cast<size_t>(most),
                        kMaxText, out);
  return Ok(out, count);
}

// The folders a browse dialog starts from: the data folder's own subfolders.
QORV_SERVER_FUNCTION("nqsGetDesktopFolders", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  std::string out;
  JoinNames(SubFolders(session.server().data_dir()), 0, 0, kMaxText, out);
  return Ok(out);
}

// A client's folder name in the server's form ("a/./b\" gives "a\b"), when the
// folder exists inside the data folder.
QORV_SERVER_FUNCTION("nqsGetFolderPath", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::optional<std::string> folder = ConfinedPath(session.server().data_dir(), args.Text(0));
  if (!folder) return Fail(RefusedPathText(args.Text(0)));
  std::error_code ec;
  if (!fs::is_directory(*folder, ec)) return Fail("The folder " + args.Text(0) + " does not exist");
  return Ok(WirePath(*NormaliseClientPath(args.Text(0))));
}

// The DNS domain of this computer (the NIS domain first, then the part of the host's
// canonical name after its first dot); member is 1 when there is one.
QORV_SERVER_FUNCTION("nqsIsServerMemberOfDomain", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  std::string domain;
  char buffer[256] = {};
  if (getdomainname(buffer, sizeof buffer - 1) == 0 && buffer[0] != '\0' &&
      std::string(buffer) != "(none)") {
    domain = buffer;
  }
  if (domain.empty()) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
      addrinfo hints{};
      hints.ai_flags = AI_CANONNAME;
      addrinfo* found = nullptr;
      if (getaddrinfo(host, nullptr, &hints, &found) == 0) {
        if (found != nullptr && found->ai_canonname != nullptr) {
          std::string canonical = found->ai_canonname;
          size_t dot = canonical.find('.');
          if (dot != std::string::npos) domain = canonical.substr(dot + 1);
        }
        freeaddrinfo(found);
      }
    }
  }
  if (domain.size() > kMaxText) domain.resize(kMaxText);
  return Ok(domain, domain.empty() ? 0 : 1);
}

// The folder the server program was installed in, with a trailing separator.
QORV_SERVER_FUNCTION("nqsGetInstallDir", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return Fail("Cannot find the server program: " + ec.message());
  return Ok(WirePath(program.parent_path().string() + "/"));
}

QORV_SERVER_FUNCTION("nqsGetServerDBPathName", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  return Ok(WirePath(session.store().path()));
}

// Every change is committed when it is made; saving only checks the store answers.
QORV_SERVER_FUNCTION("nqsSaveNQServer", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  tx.Prepare("SELECT 1").Step();
  tx.Commit();
  return Ok();
}

}  // namespace
}  // namespace qorv::server
