// Records this server as an installed one: the machine-wide key
// "SOFTWARE\Quintaris\Calvara Pelloric Server\CurrentVersion" with "InstallDir" (the
// data folder, with a trailing separator) and "ServerName", and "HrwServer.ini" in
// that folder with [HRWServer] Port=<port>, so local programs find the server.
#pragma once

#include <string>

namespace qorv::server {

inline constexpr const char* kServerKey =
    "SOFTWARE\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";

// False with `error` set when the registry or the ini file cannot be written.
bool RegisterInstallation(const std::string& data_dir, int port, std::string& error);

}  // namespace qorv::server
