// QorvServer's request loop on one connection whose client sends what the fuzz input
// says (frames it builds from the input, and raw bytes for uploads), then leaves.
// Most inputs start logged in as the administrator, the rest must log in themselves.
// One server and store serve the whole run, so state builds up as with real clients.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/scratch_folder.h"
#include "peers/server/admins.h"
#include "peers/server/connection.h"
#include "peers/server/request.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "transport/codec/frame.h"

namespace {

using qorv::server::Server;

Server* g_server = nullptr;

// Functions left out: they connect to (or look up) other servers named in the
// request, or start build threads that live until the server stops, or switch tracing
// to stderr.
bool Denied(std::string_view body) {
  std::string_view name = body.substr(0, body.find("~~"));
  return name == "nqsExportUserToServer" || name == "nqsImportUserFromServer" ||
         name == "nqsGrantUserMove" ||
         name == "nqsACIManageSend" || name == "nqrSetTracing" || name == "nqsMoveUserData";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::signal(SIGPIPE, SIG_IGN);
  qorv::server::ServerOptions options;
  options.data_dir = fuzz::ScratchFolder() + "/data";
  options.port = 0;
  options.bind_address = "127.0.0.1";
  options.login_timeout_ms = 2000;
  std::string error;
  static std::unique_ptr<Server> server = Server::Create(options, error);
  if (!server || !qorv::server::SetAdmin(server->store(), "admin", "secret", error)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    std::abort();
  }
  g_server = server.get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  bool loggedIn = provider.ConsumeIntegralInRange<int>(0, 7) != 0;
  std::string stream;
  while (provider.remaining_bytes() > 0) {
    if (provider.ConsumeIntegralInRange<int>(0, 5) != 0) {
      std::string body = provider.ConsumeRandomLengthString(512);
      if (!Denied(body)) stream += codec::EncodeFrame(body);
    } else {
      stream += provider.ConsumeRandomLengthString(512);  // raw bytes: file data, bad headers
    }
  }

  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  int client = sv[1];
  std::thread writer([client, &stream] {
    size_t done = 0;
    while (done < stream.size()) {
      ssize_t n = ::send(client, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
  });
  std::thread reader([client] {
    char buffer[8192];
    while (::recv(client, buffer, sizeof buffer, 0) > 0) {
    }
  });
  {
    qorv::server::Connection connection(sv[0]);
    qorv::server::Session session(*g_server, connection, 0);
    if (loggedIn) session.SetLoggedIn("admin");
    qorv::server::ServeSession(session);
  }  // closes sv[0]: the reader sees the end
  ::shutdown(client, SHUT_RDWR);
  writer.join();
  reader.join();
  ::close(client);
  return 0;
}
