// QorvSampleStore: fills a running QorvServer with the sample data (organizations,
// users, configurations; the server logs each change) and puts it in the user's
// server list, for trying the console out.
//   QorvSampleStore HOST PORT ADMIN PASSWORD   store the sample data, list the server
//   QorvSampleStore --list-only HOST PORT      list the server (or give it the new port)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/sample_data.h"

namespace {

constexpr const char* kComment = "Sample store";

void ListServer(const std::string& host, const std::string& port) {
  std::string name = host;
  if (!SaveServerEntry(name, port, kComment, ServerSaveMode::kNew)) {
    name = host;
    SaveServerEntry(name, port, kComment, ServerSaveMode::kEdit);
  }
  std::printf("%s:%s is in the server list\n", name.c_str(), port.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--list-only") == 0) {
    ListServer(argv[2], argv[3]);
    return 0;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: QorvSampleStore HOST PORT ADMIN PASSWORD | --list-only HOST PORT\n");
    return 1;
  }
  std::string host = argv[1], port = argv[2];
  SFCServer server;
  if (!server.Connect(host, std::atoi(port.c_str())) || !server.Login(argv[3], argv[4]) ||
      !server.Startup()) {
    std::fprintf(stderr, "QorvSampleStore: %s\n", SFCObject::GetLastError().c_str());
    return 2;
  }
  std::string error;
  if (!plugin_test::AddSampleData(&server, error)) {
    std::fprintf(stderr, "QorvSampleStore: %s\n", error.c_str());
    return 2;
  }
  ListServer(host, port);
  return 0;
}
