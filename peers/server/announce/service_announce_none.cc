// A build without Avahi announces nothing.
#include "peers/server/announce/service_announce.h"

namespace qorv::server {

std::unique_ptr<ServiceAnnouncement> AnnounceService(int, std::string& note) {
  note = "this build has no DNS-SD: the server is not announced";
  return nullptr;
}

}  // namespace qorv::server
