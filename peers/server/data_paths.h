// Client-supplied file names mapped into the data folder, and local paths shown to
// clients in the server's backslash convention.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::server {

// A client's file name ("\My.aci", "sub\a.ini", "a/b") as a relative path with '/'
// separators, or nullopt when it is empty or could leave the folder it is joined to
// (a ".." component, a drive letter, control characters). "." and empty components
// are dropped, so a leading separator is harmless.
std::optional<std::string> SafeRelativeName(std::string_view client_name);

// `local` with every '/' turned into '\': how the server names its paths on the wire.
std::string WirePath(std::string_view local);

// Creates the folders of `path` up to its last '/'. True when they exist afterwards.
bool CreateParentFolders(const std::string& path);

}  // namespace qorv::server
