// File and folder names that arrive from clients, confined to the folder a call works
// in (the data folder, its "Files" folder, a user's folder). One rule for every call:
// a client names a file or folder relative to that folder, with "\" or "/" between
// the parts; a name that is absolute (begins with a separator, so also
// "\\server\share"), names a drive ("C:") or a stream ("a.txt:x"), holds a ".." part
// or a control character is refused, and so is one whose existing parts resolve,
// links followed, outside the folder. Nothing is touched before the check.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::server {

// The normalised relative form of `clientPath` ("a\b/./c" gives "a/b/c"; "" and "."
// give ""), or nullopt when the path is absolute, names a drive ("C:"), holds a ".."
// part, a ':' or a character below 0x20.
std::optional<std::string> NormaliseClientPath(std::string_view clientPath);

// `folder` joined with the normalised `clientPath`, which must name something below
// it (not the folder itself). Nullopt when the name is refused (as above).
std::optional<std::string> PathBelow(const std::string& folder, std::string_view clientPath);

// A transferred file's name as the clients send it: "C:\temp\My.aci" is uploaded as
// "\My.aci", a file at the top of `folder`. One leading "\" is part of that form and
// taken off; the rest is held to the rule above (PathBelow).
std::optional<std::string> TransferPath(const std::string& folder, std::string_view clientName);

// `dataFolder` joined with the normalised `clientPath` ("" gives the data folder). A
// `clientPath` that begins with the data folder's own path (either separator) is
// taken relative to it. Nullopt when the path is refused (as above).
std::optional<std::string> ConfinedPath(const std::string& dataFolder, std::string_view clientPath);

// True when `path` (which need not exist) resolves, links followed, to `dataFolder`
// or a name below it.
bool IsInsideFolder(const std::string& dataFolder, const std::string& path);

// `path` with every '/' turned into '\': how the server shows its paths, and paths
// relative to a folder, to clients ("" for the folder itself).
std::string WirePath(std::string_view path);

// The error text for a refused path.
std::string RefusedPathText(std::string_view clientPath);

// Creates the folders of `path` up to its last '/'. True when they exist afterwards.
bool CreateParentFolders(const std::string& path);

}  // namespace qorv::server
