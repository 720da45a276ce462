// QorvServer: the reference backup-administration server.
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "peers/server/admins.h"
#include "peers/server/announce/service_announce.h"
#include "peers/server/functions/restricted_admins.h"
#include "peers/server/options.h"
#include "peers/server/registration.h"
#include "peers/server/server.h"
#include "peers/server/service_log.h"
#include "peers/server/service_notify.h"
#include "peers/server/tls.h"

// The exit codes are 2 for a command line that does not parse, 1 for a failure while setting up or
// running, and 0 otherwise.
int main(int argc, char** argv) {
  using namespace qorv::server;
  CommandLine command;
  std::string error;
  // argv + 1 skips the program's own name. On failure, error already holds the message with the
  // usage text, so it is printed as it stands.
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), command, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (command.show_help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  // This mode runs before the data folder is used. ParseCommandLine returns early when
  // --tls-generate is given, so here --data may be absent.
  if (!command.tls_generate_dir.empty()) {
    std::string fingerprint;
    if (!GenerateSelfSigned(command.tls_generate_dir, fingerprint, error)) {
      std::fprintf(stderr, "QorvServer: %s\n", error.c_str());
      return 1;
    }
    std::printf("Certificate %s/QorvServer.crt and key %s/QorvServer.key written\n"
                "SHA-256 fingerprint %s\n",
                command.tls_generate_dir.c_str(), command.tls_generate_dir.c_str(),
                fingerprint.c_str());
    return 0;
  }
  if (command.add_admin) {
    // Only the store is needed: no port is bound for this.
    std::unique_ptr<Store> store;
    std::string path = command.server.data_dir + "/QorvServer.db";
    std::error_code ignored;
    // An error here is not reported; only Store::Open's result decides whether this mode fails.
    std::filesystem::create_directories(command.server.data_dir, ignored);
    store = Store::Open(path, error);
    bool replaced = false;
    // The || chain short-circuits. SetAdminRestricted runs only after SetAdmin succeeds, and error
    // holds the message of whichever step failed first, including a failed Store::Open.
    if (!store || !SetAdmin(*store, command.admin_name, command.admin_password, error, &replaced) ||
        !SetAdminRestricted(*store, command.admin_name, command.admin_restricted, error)) {
      std::fprintf(stderr, "QorvServer: %s\n", error.c_str());
      return 1;
    }
    if (replaced) {
      std::printf("Administrator %s already existed: password changed\n",
                  command.admin_name.c_str());
    } else {
      std::printf("Administrator %s set\n", command.admin_name.c_str());
    }
    return 0;
  }

  // SIGTERM and SIGINT are taken by one waiting thread, never by a worker.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // The mask is set before Server::Create and before the waiter thread exist, so every thread
  // started later inherits it. sigwait then needs these signals blocked to receive them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, writing to a socket whose peer has closed returns an error instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Server> server = Server::Create(command.server, error);
  if (!server) {
    LogLine(LogLevel::kError, error);
    return 1;
  }
  // A server without its plain port is found at its TLS port.
  const int main_port = server->port() != 0 ? server->port() : server->tls_port();
  if (command.register_installation &&
      !RegisterInstallation(server->data_dir(), main_port, error)) {
    LogLine(LogLevel::kError, error);
    return 1;
  }
  // For example, port 1900 with tls_port 0 prints the first form; with both nonzero the second;
  // with port 0 the third.
  if (server->tls_port() == 0) {
    std::printf("QorvServer listening on port %d\n", server->port());
  } else if (server->port() != 0) {
    std::printf("QorvServer listening on port %d and TLS port %d\n", server->port(),
                server->tls_port());
  } else {
    std::printf("QorvServer listening on TLS port %d\n", server->tls_port());
  }
  if (server->tls_port() != 0) {
    std::printf("TLS certificate SHA-256 fingerprint %s\n", server->tls_fingerprint().c_str());
  }
  // The listening lines reach stdout before NotifyReady announces readiness.
  std::fflush(stdout);
  NotifyReady(main_port);
  // Announced in the DNS-SD browse list when other computers can reach its plain port.
  std::unique_ptr<ServiceAnnouncement> announcement;
  if (server->port() != 0 && command.server.bind_address.rfind("127.", 0) != 0) {
    std::string note;
    announcement = AnnounceService(server->port(), note);
    if (!announcement) LogLine(LogLevel::kInfo, note);
  }

  // The lambda captures server and signals by reference. This holds because main joins the thread
  // before either goes out of scope.
  std::thread waiter([&server, &signals] {
    int received = 0;
    sigwait(&signals, &received);
    NotifyStopping();
    LogLine(LogLevel::kInfo, "stopping: finishing the calls in progress");
    server->Stop();
  });
  // Run blocks the main thread; the join below waits for the waiter that called Stop.
  server->Run();
  waiter.join();
  LogLine(LogLevel::kInfo, "stopped");
  return 0;
}
