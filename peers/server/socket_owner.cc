#include "peers/server/socket_owner.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qorv::server {
namespace {

// The table prints each 32-bit word of an address as the host reads it from memory.
std::string Word(const unsigned char* bytes) {
  uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof(word));
  char text[9];
  std::snprintf(text, sizeof(text), "%08X", word);
  return text;
}

std::string Port(uint16_t network_port) {
  char text[5];
  std::snprintf(text, sizeof(text), "%04X", ntohs(network_port));
  return text;
}

// An IPv4 end as /proc/net/tcp shows it.
std::string Entry4(const sockaddr_in& address) {
  return Word(reinterpret_cast<const unsigned char*>(&address.sin_addr)) + ":" +
         Port(address.sin_port);
}

// The same end as an IPv6 socket mapped onto IPv4 (::ffff:a.b.c.d) shows it in
// /proc/net/tcp6.
std::string Entry6(const sockaddr_in& address) {
  unsigned char mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  std::memcpy(mapped + 12, &address.sin_addr, 4);
  return Word(mapped) + Word(mapped + 4) + Word(mapped + 8) + Word(mapped + 12) + ":" +
         Port(address.sin_port);
}

std::optional<uid_t> OwnerIn(const char* table_path, const std::string& local,
                             const std::string& remote) {
  std::ifstream table(table_path);
  if (!table) return std::nullopt;
  return FindSocketOwner(table, local, remote);
}

}  // namespace

std::optional<uid_t> FindSocketOwner(std::istream& table, const std::string& local,
                                     const std::string& remote) {
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, line_local, line_remote, state, queues, timer, retransmits;
    long long uid = -1;
    if (!(fields >> slot >> line_local >> line_remote >> state >> queues >> timer >> retransmits >>
          uid)) {
      continue;
    }
    if (line_local == local && line_remote == remote && uid >= 0) return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

std::optional<uid_t> PeerSocketOwner(int fd) {
  sockaddr_in ours{}, theirs{};
  socklen_t ours_size = sizeof(ours), theirs_size = sizeof(theirs);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &ours_size) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirs_size) != 0 ||
      ours.sin_family != AF_INET || theirs.sin_family != AF_INET) {
    return std::nullopt;
  }
  // The peer's socket has our ends swapped: its local end is our remote one.
  if (auto owner = OwnerIn("/proc/net/tcp", Entry4(theirs), Entry4(ours))) return owner;
  return OwnerIn("/proc/net/tcp6", Entry6(theirs), Entry6(ours));
}

bool PeerIsServerUserOrRoot(int fd) {
  std::optional<uid_t> owner = PeerSocketOwner(fd);
  return owner && (*owner == 0 || *owner == geteuid());
}

}  // namespace qorv::server
