// The server side of the browser test of the server configuration and the connection
// preferences (tests/browser/serverconfig.test.js), as "admin" on HOST:PORT:
//   plugin_serverconfig_browser_helper HOST PORT add-tcpip ADDRESS FIRST LAST
//     gives the server one more TCP/IP address to accept clients on (the console can
//     change an address but has no command to make one);
//   plugin_serverconfig_browser_helper HOST PORT readback CONFIGURATION
//     reads the configuration through the client stub, as a client computer is given
//     it, and prints "type=N" (1 modem, 2 shared folder, 3 TCP/IP) and
//     "throttling=T1,...,T9".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"

namespace {

int AddTcpIp(SFCServer& server, const char* address, int first, int last) {
  SFCServerConnectionPreferences* prefs = server.GetServerConnectionPreferences();
  if (prefs == nullptr || !prefs->SetTCPIPConnection(prefs->GetNTCPIP(), 1, address, first, last, 4096) ||
      !prefs->Save()) {
    std::fprintf(stderr, "add-tcpip: %s\n", SFCObject::GetLastError().c_str());
    return 1;
  }
  return 0;
}

int Readback(SFCServer& server, const char* configuration) {
  ConnectDescr* cd = server.GetDescriptor();
  if (nqcReadConfigInfo(cd, configuration) != 1) {
    std::fprintf(stderr, "configuration %s: %s\n", configuration, nqcGetLastError());
    return 1;
  }
  char s[8][1024] = {};
  int i[16] = {};
  nqcGetClientProtocols(cd, s[0], s[1], &i[0], s[2], s[3], &i[1], &i[2], s[4], &i[3], &i[4], s[5],
                        s[6], &i[5], &i[6], s[7], &i[7], &i[8], &i[9], &i[10], &i[11], &i[12],
                        &i[13], &i[14], &i[15]);
  int t[9] = {};
  nqcGetNetworkThrottlingProperties(cd, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7],
                                    &t[8]);
  // The connection type is the protocols' sixteenth field.
  std::printf("type=%d\nthrottling=%d,%d,%d,%d,%d,%d,%d,%d,%d\n", i[7], t[0], t[1], t[2], t[3],
              t[4], t[5], t[6], t[7], t[8]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 3 ? argv[3] : "";
  if (!((mode == "add-tcpip" && argc == 7) || (mode == "readback" && argc == 5))) {
    std::fprintf(stderr,
                 "usage: %s HOST PORT add-tcpip ADDRESS FIRST LAST\n"
                 "       %s HOST PORT readback CONFIGURATION\n",
                 argv[0], argv[0]);
    return 2;
  }
  SFCServer server;
  if (!server.Connect(argv[1], std::atoi(argv[2])) || !server.Login("admin", "secret")) {
    std::fprintf(stderr, "log on: %s\n", SFCObject::GetLastError().c_str());
    return 1;
  }
  if (mode == "add-tcpip") return AddTcpIp(server, argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
  return Readback(server, argv[4]);
}
