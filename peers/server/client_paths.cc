/*
 * Turns client names into paths under a folder in two checks. NormaliseClientPath refuses names on
 * their text alone, then IsInsideFolder resolves them through std::filesystem with links followed
 * and compares prefixes. PathBelow, TransferPath and ConfinedPath each strip their own prefix
 * form, normalise, join and then check, and WirePath turns local paths back into the clients'
 * form.
 */
#include "peers/server/client_paths.h"

#include <filesystem>
#include <system_error>

namespace qorv::server {

namespace fs = std::filesystem;

std::optional<std::string> NormaliseClientPath(std::string_view clientPath) {
  if (!clientPath.empty() && (clientPath.front() == '/' || clientPath.front() == '\\')) {
    return std::nullopt;  // absolute, or a "\\server\share" name
  }
  std::string out;
  size_t start = 0;
  // `<=` runs once past a trailing separator, giving an empty final part that is skipped. Traced:
  // "a\b/./c" gives parts a, b, . and c, hence "a/b/c"; "a//b" gives "a/b".
  while (start <= clientPath.size()) {
    size_t end = clientPath.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = clientPath.size();
    std::string_view part = clientPath.substr(start, end - start);
    for (char c : part) {
      // ':' covers drive letters ("C:") and alternate streams ("a.txt:x").
      if (static_cast<unsigned char>(c) < 0x20 || c == ':') return std::nullopt;
    }
    // ".." is refused outright rather than resolved, even in "a/.." which would stay inside.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

std::optional<std::string> PathBelow(const std::string& folder, std::string_view clientPath) {
  std::optional<std::string> relative = NormaliseClientPath(clientPath);
  // An empty result ("", ".", or "\" through TransferPath) is refused, so the folder itself is
  // never returned here.
  if (!relative || relative->empty()) return std::nullopt;
  std::string path = folder + "/" + *relative;
  // A link planted inside the folder must not lead out of it.
  if (!IsInsideFolder(folder, path)) return std::nullopt;
  return path;
}

std::optional<std::string> TransferPath(const std::string& folder, std::string_view clientName) {
  if (clientName.starts_with('\\')) clientName.remove_prefix(1);
  return PathBelow(folder, clientName);
}

std::optional<std::string> ConfinedPath(const std::string& dataFolder,
                                        std::string_view clientPath) {
  // The server names its data folder to clients by its own path ("\srv\data"); a
  // name given that way is taken relative to the folder.
  std::string given(clientPath);
  for (char& c : given) {
    if (c == '\\') c = '/';
  }
  // The boundary test makes "/srv/data" match "/srv/data" and "/srv/data/x" but not
  // "/srv/database". Only separators were replaced in `given`, so cutting `clientPath` at the same
  // length is exact.
  if (!dataFolder.empty() && given.starts_with(dataFolder) &&
      (given.size() == dataFolder.size() || given[dataFolder.size()] == '/')) {
    clientPath = clientPath.substr(dataFolder.size());
    // The separators left after the cut are dropped so the rest is not refused as absolute.
    while (!clientPath.empty() && (clientPath.front() == '/' || clientPath.front() == '\\')) {
      clientPath.remove_prefix(1);
    }
  }
  std::optional<std::string> relative = NormaliseClientPath(clientPath);
  if (!relative) return std::nullopt;
  std::string full = relative->empty() ? dataFolder : dataFolder + "/" + *relative;

  // A link planted inside the data folder must not lead out of it.
  if (!IsInsideFolder(dataFolder, full)) return std::nullopt;
  return full;
}

bool IsInsideFolder(const std::string& dataFolder, const std::string& path) {
  std::error_code ec;
  // weakly_canonical follows links in the parts that exist and keeps the rest as text; any error
  // refuses the path.
  fs::path root = fs::weakly_canonical(dataFolder, ec);
  if (ec) return false;
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  std::string rootText = root.lexically_normal().string();
  std::string resolvedText = resolved.lexically_normal().string();
  while (rootText.size() > 1 && rootText.back() == '/') rootText.pop_back();
  while (resolvedText.size() > 1 && resolvedText.back() == '/') resolvedText.pop_back();
  if (resolvedText == rootText) return true;
  // Traced: root "/srv/data" accepts "/srv/data/a" but not "/srv/data2".
  return resolvedText.size() > rootText.size() &&
         resolvedText.compare(0, rootText.size(), rootText) == 0 &&
         resolvedText[rootText.size()] == '/';
}

std::string WirePath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string RefusedPathText(std::string_view clientPath) {
  return "The path " + std::string(clientPath) +
         " is not allowed: names must lie inside the server's data folder";
}

bool CreateParentFolders(const std::string& path) {
  size_t slash = path.rfind('/');
  // With no slash the parent is the current folder, and with a slash at 0 it is "/"; both count as
  // existing. Errors from create_directories are ignored and is_directory decides.
  if (slash == std::string::npos || slash == 0) return true;
  std::error_code ignored;
  fs::create_directories(path.substr(0, slash), ignored);
  return fs::is_directory(path.substr(0, slash), ignored);
}

}  // namespace qorv::server
