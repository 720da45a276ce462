// Drive-letter paths, files and folders. Windows-style absolute paths ("C:\temp\My.aci")
// map to folders under the prefix: drive X becomes $QORV_PREFIX/drive_x (default
// prefix ~/.qorv), backslashes become slashes. Every file API of this layer accepts
// both forms. File names compare without regard to case: a path that does not exist
// as written is looked up case-insensitively, one component at a time.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder drive letters and hives live under: $QORV_PREFIX, else $HOME/.qorv.
// No trailing separator.
std::string Prefix();

// Maps a Windows-style or local path to a local path. "C:\a\b" and "c:/a/b" become
// Prefix()/drive_c/a/b; other paths only get their backslashes turned into slashes.
// Components that do not exist as written are resolved case-insensitively when a
// unique match exists; the rest of the path is kept as written.
std::string LocalPath(std::string_view path);

// The part after the last '/' or '\'. "" for a path ending in a separator.
std::string BaseName(std::string_view path);

// Everything before the last '/' or '\' (without it). "" when there is none.
std::string DirName(std::string_view path);

// The separator of `folder`'s own form: '\' for a drive path or one that holds a
// backslash (a Windows-style folder keeps its form), '/' for a local path.
char SeparatorFor(std::string_view folder);

// `folder`, SeparatorFor(folder) unless `folder` is empty or already ends in '/' or
// '\', then `name`. A local folder gives a local path with one kind of separator.
std::string JoinPath(std::string_view folder, std::string_view name);

// Creates the folder and every missing parent (either path form). True when the
// folder exists afterwards.
bool CreateFolders(std::string_view path);

// True when the path (either form) names an existing file or folder.
bool PathExists(std::string_view path);
bool IsFolder(std::string_view path);

// The user's temporary folder ($TMPDIR, else /tmp) with a trailing '/'.
std::string TempFolder();

// This computer's name (the host name up to the first '.'), upper-cased as the
// product's servers expect it.
std::string ComputerName();

// The file of the loaded module (shared library or program) containing `address`,
// found with dladdr. "" when unknown.
std::string ModuleFileName(const void* address);

// The Windows folder under the drive mapping: LocalPath("C:\Windows").
std::string WindowsFolder();

}  // namespace platform
