/*
 * Destruction drops the TLS channel before closing the request socket it runs over.
 */
#include "transport/descriptor.h"

#include <sys/socket.h>
#include <unistd.h>

ConnectDescr::ConnectDescr() = default;

ConnectDescr::~ConnectDescr() {
  requestTls.reset();
  if (requestSocket != kNoSocket) ::close(requestSocket);
}
