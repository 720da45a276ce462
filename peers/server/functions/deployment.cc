// Client deployment: "nqsACIManageSend" accepts a request built on an uploaded client
// list and writes one package file per client in the background, into
// <data>/Packages/<request>/; "nqsACIGetProgress" reports the message and percentage
// (100 done, -1 failed) of the connection's latest request, and cancels it when asked
// with -1. While package processing is stopped ("nqsFreeze") the build waits.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "platform/side_file.h"

namespace qorv::server {
namespace {

constexpr size_t kMaxClients = 10000;
constexpr uintmax_t kMaxListBytes = 4 * 1024 * 1024;

struct Request {
  int id = 0;
  std::vector<std::string> clients;
  std::string folder;               // where the packages go
  std::string list_name;            // the uploaded client list, as the client named it
  std::vector<std::string> values;  // the 22 request fields, for the package files
};

class Job {
 public:
  void Set(int percent, std::string message) {
    std::lock_guard<std::mutex> lock(mutex_);
    percent_ = percent;
    message_ = std::move(message);
  }
  std::pair<int, std::string> Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {percent_, message_};
  }
  std::atomic<bool> cancel{false};

 private:
  std::mutex mutex_;
  int percent_ = 0;
  std::string message_ = "Waiting";
};

// Server-wide: the running builds. Destroyed after the connections have ended; it
// stops and joins every build before the store closes.
class Deployments {
 public:
  ~Deployments() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (Running& build : running_) build.thread.join();
  }

  // The next request number, its package folder <packages>/<number> created here. A
  // number whose folder exists, a request of an earlier run among them, is never
  // handed out again. 0 when no folder can be created.
  int Reserve(const std::string& packages, std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code ec;
    std::filesystem::create_directories(packages, ec);
    if (last_id_ == 0) last_id_ = HighestNumber(packages);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      folder = packages + "/" + std::to_string(++last_id_);
      if (std::filesystem::create_directory(folder, ec)) return last_id_;
      if (ec && ec != std::errc::file_exists) break;
    }
    return 0;
  }

  // Starts the build on a thread of its own; the threads of builds that have ended are
  // joined first, so they do not pile up in a server that runs for months. A build
  // that cannot be started fails its job, then the exception goes on.
  void Launch(Server& server, Request request, std::shared_ptr<Job> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      if (*it->ended) {
        it->thread.join();
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
      running_.push_back({std::thread([this, &server, request = std::move(request), job, ended] {
                            Build(server, request, *job);
                            *ended = true;
                          }),
                          ended});
    } catch (...) {
      job->Set(-1, "The build could not be started");
      throw;
    }
  }

 private:
  // Waits up to `ms`; false when the server is stopping.
  bool Pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
  }

  bool Frozen(Server& server) {
    Transaction tx(server.store());
    return GetSetting(tx, "PackageProcessing", "1") == "0";
  }

  void Build(Server& server, const Request& request, Job& job) {
    auto fail = [&](const std::string& text) {
      job.Set(-1, text);
      try {
        Transaction tx(server.store());
        AppendMessage(tx, MessageType::kError, "deployment",
                      "Deployment request " + std::to_string(request.id) + " failed", text);
        tx.Commit();
      } catch (const StoreError&) {
      }
    };
    try {
      std::error_code ec;
      std::filesystem::create_directories(request.folder, ec);
      if (ec) return fail("Cannot create the package folder " + WirePath(request.folder));
      size_t total = request.clients.size();
      for (size_t i = 0; i < total; ++i) {
        while (Frozen(server)) {
          job.Set(static_cast<int>(i * 100 / total), "Package processing is stopped");
          if (job.cancel) return fail("Cancelled");
          if (!Pause(100)) return fail("The server stopped");
        }
        if (job.cancel) return fail("Cancelled");
        const std::string& client = request.clients[i];
        std::string path = request.folder + "/" + client + ".pkg";
        std::string text = "[Package]\r\nClient=" + client +
                           "\r\nRequest=" + std::to_string(request.id) +
                           "\r\nClientList=" + request.list_name + "\r\n";
        static const char* const kKeys[] = {
            "ProtectUsers",  "Configuration", "Organization", "ClientInstallDir", "ClientDataDir",
            "PackageFolder", "Reserved8",     "Reserved9",    "InstallFlags",     "UseMAPI",
            "SmtpServer",    "SmtpPort",      "LocalStorage", "StoreFolder",      "DirectInstall",
            "Sender",        "Subject",       "Body",         "Receipt",          "Compress",
            "Options"};
        for (size_t k = 0; k < std::size(kKeys); ++k) {
          text += std::string(kKeys[k]) + "=" + request.values[k + 1] + "\r\n";
        }
        // On the disk before it takes its name: a crash or a full disk never leaves an
        // empty or partial package that looks finished.
        std::string reason;
        if (!platform::WriteFileInPlace(path, text, true, reason)) {
          return fail("Cannot write the package of " + client + ": " + reason);
        }
        // 100 only once everything is recorded below.
        job.Set(static_cast<int>((i + 1) * 99 / total), "Package of " + client + " written");
      }
      std::string text = std::to_string(total) + " packages written to " + WirePath(request.folder);
      Transaction tx(server.store());
      AppendMessage(tx, MessageType::kInformation, "deployment",
                    "Deployment request " + std::to_string(request.id) + " done", text);
      tx.Commit();
      job.Set(100, text);
    } catch (const StoreError& e) {
      fail(std::string("Database error: ") + e.what());
    }
  }

  // The highest request number among the folders in `packages` (0 when none).
  static int HighestNumber(const std::string& packages) {
    int highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(packages, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.empty() || name.size() > 9 ||
          name.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      highest = std::max(highest, std::stoi(name));
    }
    return highest;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int last_id_ = 0;
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::list<Running> running_;
};

// Per connection: the latest request made on it.
struct DeploymentOfSession {
  std::shared_ptr<Job> job;
};

// The client names of a list: one a line, the name up to the first ',', ';' or TAB;
// empty lines and lines starting with ';', '#' or '[' are skipped. A line that starts
// with "," (the console writes its store and direct-install lists so) names the
// client in its second field. A name that is not
// a plain file name is made one ('_' for the characters that are not allowed).
std::vector<std::string> ReadClients(const std::string& path, std::string& error) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "The client list does not exist on the server";
    return {};
  }
  if (size > kMaxListBytes) {
    error = "The client list is too large";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> clients;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == ',') line.erase(0, 1);
    size_t end = line.find_first_of(",;\t\r");
    std::string name = line.substr(0, end);
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name[0] == '#' || name[0] == '[') continue;
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 32 ||
          std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
        c = '_';
      }
    }
    if (name == "." || name == "..") name = "_";
    clients.push_back(name);
    if (clients.size() > kMaxClients) {
      error = "The client list holds more than " + std::to_string(kMaxClients) + " clients";
      return {};
    }
  }
  if (clients.empty()) error = "The client list holds no clients";
  return clients;
}

}  // namespace

// list file, protect users, configuration, organization, client installation folder,
// client data folder, package folder, 0, 0, installation flags, MAPI, SMTP server,
// SMTP port, store locally, store folder, direct install, sender, subject, body,
// receipt, compress, option bits. Answered with a message and the request number
// (0 never: a refused request fails).
QORV_SERVER_FUNCTION("nqsACIManageSend", kLoggedIn) {
  if (!args.Has(22)) return Fail(args.CountError(22));
  std::optional<std::string> list = TransferPath(session.server().files_dir(), args.Text(0));
  if (!list) return Fail("Invalid client list name: " + args.Text(0));
  std::string configuration = ConfigurationName(args.Text(2));
  const std::string& organization = args.Text(3);
  Request request;
  {
    Transaction tx(session.store());
    if (!ConfigurationExists(tx, configuration)) {
      return Fail("The configuration " + configuration + " does not exist");
    }
    if (!FindOrganization(tx, organization)) {
      return Fail("The organization " + organization + " does not exist");
    }
  }
  std::string error;
  request.clients = ReadClients(*list, error);
  if (request.clients.empty()) return Fail(error + ": " + args.Text(0));
  auto& deployments = session.server().Slot<Deployments>();
  std::string packages = session.server().data_dir() + "/Packages";
  request.id = deployments.Reserve(packages, request.folder);
  if (request.id == 0) return Fail("Cannot create the package folder in " + WirePath(packages));
  request.list_name = args.Text(0);
  for (size_t i = 0; i < 22; ++i) request.values.push_back(args.Text(i));
  size_t count = request.clients.size();
  {
    Transaction tx(session.store());
    AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                  "Deployment request " + std::to_string(request.id) + " accepted",
                  std::to_string(count) + " clients from " + args.Text(0));
    tx.Commit();
  }
  auto job = std::make_shared<Job>();
  session.Slot<DeploymentOfSession>().job = job;
  int id = request.id;
  deployments.Launch(session.server(), std::move(request), job);
  return Ok("Deployment request " + std::to_string(id) + " accepted: " + std::to_string(count) +
                " clients",
            id);
}

// 0 asks; -1 cancels the build and asks.
QORV_SERVER_FUNCTION("nqsACIGetProgress", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::shared_ptr<Job> job = session.Slot<DeploymentOfSession>().job;
  if (!job) return Fail("No deployment request was made on this connection");
  if (args.Int(0) == -1) job->cancel = true;
  auto [percent, message] = job->Get();
  return Ok(message, percent);
}

}  // namespace qorv::server
