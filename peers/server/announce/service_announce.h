// Announcing the server in the network's service browse list (DNS-SD), where the
// console's discovery looks. Built with Avahi when its client library is there;
// otherwise, or while no Avahi daemon runs, nothing is announced and nothing fails.
#pragma once

#include <memory>
#include <string>

namespace qorv::server {

// The DNS-SD service type of a backup-administration server.
inline constexpr char kServiceType[] = "_qorvserver._tcp";

class ServiceAnnouncement {
 public:
  virtual ~ServiceAnnouncement() = default;
};

// Starts announcing `port` under the name "QorvServer on <computer>" (another name is
// taken on a collision) and keeps it up, waiting for a daemon that starts later, until
// the result is destroyed. nullptr with `note` set when this build cannot announce.
std::unique_ptr<ServiceAnnouncement> AnnounceService(int port, std::string& note);

}  // namespace qorv::server
