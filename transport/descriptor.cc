#include "transport/descriptor.h"

#include <sys/socket.h>
#include <unistd.h>

ConnectDescr::ConnectDescr() = default;

ConnectDescr::~ConnectDescr() {
  if (requestSocket != kNoSocket) ::close(requestSocket);
}
