/*
 * Maps client file names to relative '/' paths, writes local paths with backslashes and creates
 * parent folders. SafeRelativeName judges names only by their text and follows no links.
 */
#include "peers/server/data_paths.h"

#include <filesystem>
#include <system_error>

namespace qorv::server {

std::optional<std::string> SafeRelativeName(std::string_view client_name) {
  std::string result;
  size_t start = 0;
  while (start <= client_name.size()) {
    size_t end = client_name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = client_name.size();
    std::string_view part = client_name.substr(start, end - start);
    start = end + 1;
    // Empty and "." parts are skipped, so "\My.aci" gives "My.aci". A name that leaves nothing,
    // such as "" or "\", is refused below.
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 32 || c == ':') return std::nullopt;
    }
    if (!result.empty()) result += '/';
    result += part;
  }
  if (result.empty()) return std::nullopt;
  return result;
}

std::string WirePath(std::string_view local) {
  std::string text(local);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

bool CreateParentFolders(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::error_code ignored;
  std::filesystem::create_directories(path.substr(0, slash), ignored);
  return std::filesystem::is_directory(path.substr(0, slash), ignored);
}

}  // namespace qorv::server
