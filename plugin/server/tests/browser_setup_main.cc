// Prepares a console for the server node's browser test, in the registry prefix of
// $QORV_PREFIX: registers the built plug-in, lists the QorvServer at HOST:PORT, fills
// that server with the sample data and a user whose name is markup, and remembers
// "admin" as the last user of HOST (the password is asked for).
//   plugin_server_browser_setup HOST PORT
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "peers/console/host/host_services.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/server/server_login.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "plugin/testsupport/sample_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HOST PORT\n", argv[0]);
    return 2;
  }
  const std::string host = argv[1];
  const int port = std::atoi(argv[2]);
  plugin_test::RegisterPlugin();
  std::string name = host;
  SaveServerEntry(name, argv[2], "Sample server", ServerSaveMode::kNew);
  OstrelWriteProfileString(kProfileLogins, host, "admin");

  SFCServer server;
  std::string error;
  if (!server.Connect(host, port) || !server.Login("admin", "secret") || !server.Startup() ||
      !plugin_test::AddSampleData(&server, error)) {
    std::fprintf(stderr, "sample data: %s %s\n", SFCObject::GetLastError().c_str(), error.c_str());
    return 1;
  }
  auto user = std::make_unique<SFCUser>(server.GetConid(), "<img src=x onerror=alert(1)>", 1);
  user->SetPassword("pw");
  if (!server.GetMyOrganization()->Add(user.get())) {
    std::fprintf(stderr, "markup user: %s\n", SFCObject::GetLastError().c_str());
    return 1;
  }
  user.release();
  std::puts("ready");
  return 0;
}
