// Internal: backup sets copied through the server's copy files, within one server
// and between two. Call with the stub lock held; on failure the server stub's text
// (nqsGetLastError) holds the reason.
#pragma once

#include <string>

struct ConnectDescr;

namespace harrow {

// Set `set` of `from` stored also as `toSet` in configuration `to`, entries and all.
// An existing set there is replaced only with `replace`.
bool CopySetOnServer(ConnectDescr* cd, const std::string& from, const std::string& set,
                     const std::string& to, const std::string& toSet, bool replace);

// A flat file name among the server's transferred files for `text` (characters a
// file name cannot hold become "_").
std::string CopyFileName(const std::string& text);

// The copy file name used for set `set` of configuration `configuration`.
std::string SetCopyFile(const std::string& configuration, const std::string& set);

}  // namespace harrow
