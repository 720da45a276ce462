// Who is at the other end of a local TCP connection: the kernel's socket table
// (/proc/net/tcp, and /proc/net/tcp6 for IPv6 sockets reaching an IPv4 address) lists
// every socket of this network namespace with the OS user that owns it.
#pragma once

#include <sys/types.h>

#include <istream>
#include <optional>
#include <string>

namespace qorv::server {

// The owner of the socket whose local end is `local` and whose remote end is
// `remote`, both in the table's form ("0100007F:1F90"), read from a socket table
// (a header line, then one socket a line). Nullopt when no line matches.
std::optional<uid_t> FindSocketOwner(std::istream& table, const std::string& local,
                                     const std::string& remote);

// The OS user owning the peer's end of the connected IPv4 socket `fd`, when that end
// is on this computer. Nullopt when it cannot be told.
std::optional<uid_t> PeerSocketOwner(int fd);

// True when the peer's end of `fd` belongs to this process's effective user or to
// root: the only local users trusted with what needs no login.
bool PeerIsServerUserOrRoot(int fd);

}  // namespace qorv::server
