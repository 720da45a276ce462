/*
 * Maps drive-letter and mixed-separator paths onto the local file system, and adds small path,
 * folder and host helpers. LocalPath splits a path into components and roots a drive path under
 * Prefix()/drive_<letter>. It fixes each component's case with FindEntryIgnoringCase until one
 * cannot be found. CreateFolders, PathExists and IsFolder all go through LocalPath. ModuleFileName
 * asks dladdr and falls back to /proc/self/exe for the main program.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/text_util.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat makes a dangling symbolic link count as present, so it is not replaced by a case lookup.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case, when
// exactly one does.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (EqualsIgnoreCase(entry->d_name, name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  // Zero matches, or several (e.g. "Data" and "DATA" for "data"), give false and leave the name as
  // written.
  return matches == 1;
}

}  // namespace

std::string Prefix() {
  std::string prefix;
  if (const char* env = std::getenv("QORV_PREFIX"); env && *env) {
    prefix = env;
  } else {
    const char* home = std::getenv("HOME");
    prefix = std::string(home && *home ? home : "/tmp") + "/.qorv";
  }
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  return prefix;
}

std::string LocalPath(std::string_view path) {
  std::string head;  // the part already known to exist (or to be taken as written)
  std::string_view rest = path;
  if (HasDrive(path)) {
    // "C:\a\b" gives head Prefix()/drive_c and rest "\a\b".
    head = Prefix() + "/drive_" + static_cast<char>(ToLowerAscii(path[0]));
    rest = path.substr(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    head = "/";
  }

  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      // Empty components from repeated separators are dropped: "a//b" gives a and b.
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  bool trailing = !rest.empty() && IsSeparator(rest.back());
  // Keep a leading "//" (a network path) as two slashes.
  if (!HasDrive(path) && rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    head = "//";
  }

  bool resolving = true;
  std::string out = head;
  for (std::string_view part : parts) {
    std::string name(part);
    // After one component fails to resolve, later ones are taken as written, because there is no
    // folder left to search; "." and ".." are never looked up.
    if (resolving && name != "." && name != "..") {
      std::string candidate =
          out.empty() ? name : (out.back() == '/' ? out + name : out + "/" + name);
      if (!Exists(candidate)) {
        std::string found;
        // For a relative path out may be "", which FindEntryIgnoringCase reads as the current
        // folder.
        if (FindEntryIgnoringCase(out, name, found)) {
          name = found;
        } else {
          resolving = false;
        }
      }
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  if (trailing && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::string BaseName(std::string_view path) {
  size_t pos = path.find_last_of("/\\");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string DirName(std::string_view path) {
  size_t pos = path.find_last_of("/\\");
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos));
}

char SeparatorFor(std::string_view folder) {
  return HasDrive(folder) || folder.find('\\') != std::string_view::npos ? '\\' : '/';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += SeparatorFor(folder);
  path += name;
  return path;
}

bool CreateFolders(std::string_view path) {
  std::string local = LocalPath(path);
  if (local.empty()) return false;
  // Starting at 1 skips the root slash. Each prefix that ends at a '/' is created, and then the
  // whole path; EEXIST counts as done, and IsFolder rejects a file standing in the way.
  for (size_t i = 1; i <= local.size(); ++i) {
    if (i == local.size() || local[i] == '/') {
      std::string part = local.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return IsFolder(local);
}

bool PathExists(std::string_view path) {
  struct stat st;
  return stat(LocalPath(path).c_str(), &st) == 0;
}

bool IsFolder(std::string_view path) {
  struct stat st;
  return stat(LocalPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed buffer and the size less one keep the name terminated even if it is cut.
  if (gethostname(name, sizeof name - 1) != 0) return "LOCALHOST";
  std::string out(name);
  out = out.substr(0, out.find('.'));
  for (char& c : out) c = static_cast<char>(ToUpperAscii(c));
  return out.empty() ? "LOCALHOST" : out;
}

std::string ModuleFileName(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return "";
  std::string found = info.dli_fname ? info.dli_fname : "";
  // A name with a slash is made canonical with realpath, or returned as it stands when that fails.
  if (found.find('/') != std::string::npos) {
    char resolved[PATH_MAX];
    if (realpath(found.c_str(), resolved)) return resolved;
    return found;
  }
  // The main program is reported by the name it was started with, which may be a
  // bare name found on PATH (or empty): ask the kernel instead.
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminator, so the length n builds the string.
  return n > 0 ? std::string(self, static_cast<size_t>(n)) : found;
}

std::string WindowsFolder() {
  return LocalPath("C:\\Windows");
}

}  // namespace platform
