// A program another team would write against the installed libraries: it connects
// to a port nobody listens on and prints the transport's error text, which comes
// from the message catalogue the installation put under share/qorv.
#include <cstdio>

#include "serverstub/nqserver.h"

int main() {
  nqsStartNQServer(0, nullptr);
  ConnectDescr* cd = nqrConnect("127.0.0.1", 1);
  if (cd) {
    nqrDisconnect(cd);
    std::puts("connected");
    return 1;
  }
  std::printf("%s\n", nqrGetLastErrorC(nullptr));
  nqsStopNQServer();
  return 0;
}
