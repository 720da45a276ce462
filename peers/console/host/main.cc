// Ostrel21: the console host. Loads the plug-in named by -plugin:NAME (or the first
// registered one), serves the console on loopback and prints its URL.
//
//   Ostrel21 ["-plugin:NAME"] [--port N] [--listen ADDRESS] [--no-browser] [--web-root DIR]
//   Ostrel21 --import FILE
//
// --import merges a ".reg" file into the user's server list, prints what it added
// and exits: 0 when the file was taken, 4 when it was unreadable or refused.
// Otherwise the exit codes are 0 after a normal end (SIGINT, SIGTERM), 1 when the
// plug-in cannot be loaded, 2 when the server cannot listen, 3 for a bad argument.
//
// The web front end is taken from ostrel_web beside the program, else from
// ../share/qorv/ostrel_web (an installed tree).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "peers/console/discovery/server_list/server_list_import.h"
#include "peers/console/host/console.h"
#include "peers/console/host/plugin_loader.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/host/web/web_console.h"
#include "peers/console/host/web/web_server.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

struct Options {
  std::string plugin;
  std::string importFile;
  OstrelWebServer::Options server;
  bool openBrowser = true;
};

bool ParseOptions(const std::vector<std::string>& args, Options& options) {
  options.plugin = OstrelPluginArgument(args);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool hasValue = i + 1 < args.size();
    if (arg == "--port" && hasValue) {
      options.server.port = static_cast<unsigned short>(std::atoi(args[++i].c_str()));
    } else if (arg == "--listen" && hasValue) {
      options.server.listen = args[++i];
    } else if (arg == "--web-root" && hasValue) {
      options.server.webRoot = args[++i];
    } else if (arg == "--import" && hasValue) {
      options.importFile = args[++i];
    } else if (arg == "--no-browser") {
      options.openBrowser = false;
    } else if (arg.rfind("-plugin:", 0) != 0 && arg.rfind("-PLUGIN:", 0) != 0) {
      std::fprintf(stderr, "Ostrel21: unknown argument %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

bool HasDesktop() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The front end's files: beside the program in a build tree or an installed console
// folder, under share/qorv in an installed tree (bin/ beside share/).
std::string WebRoot(const std::string& ownFolder) {
  std::string beside = ownFolder + "/ostrel_web";
  if (platform::PathExists(beside)) return beside;
  return platform::DirName(ownFolder) + "/share/qorv/ostrel_web";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) return 3;
  if (!options.importFile.empty()) {
    std::string report;
    bool taken = serverlist::ImportServerListFile(options.importFile, report);
    std::fputs(report.c_str(), taken ? stdout : stderr);
    return taken ? 0 : 4;
  }
  std::string ownFolder = platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&HasDesktop)));
  if (options.server.webRoot.empty()) options.server.webRoot = WebRoot(ownFolder);

  // SIGINT and SIGTERM end the UI loop; every thread started below inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  OstrelUiLoop loop;
  options.server.token = OstrelNewToken();
  OstrelWebServer* serverRef = nullptr;
  OstrelWebConsole web(loop, [&serverRef](const std::string& text) {
    if (serverRef) serverRef->Broadcast(text);
  }, options.server.token, options.server.webRoot);
  OstrelWebServer server(
      options.server,
      [&web](const std::string& path, OstrelWebServer::Respond respond) { web.OnHttp(path, std::move(respond)); },
      [&web](const std::string& text, OstrelWebServer::Reply reply) { web.OnMessage(text, std::move(reply)); });
  serverRef = &server;
  OstrelConsole console(loop, web);

  std::string name = options.plugin;
  if (name.empty()) {
    std::vector<std::string> plugins = OstrelRegisteredPlugins();
    if (plugins.empty()) {
      std::fprintf(stderr, "Ostrel21: no plug-in is registered.\n");
      return 1;
    }
    name = plugins.front();
  }
  OstrelPluginRegistration registration;
  std::string error;
  std::unique_ptr<OstrelPlugin> plugin;
  std::unique_ptr<COstrelTreeListItem> root;
  if (OstrelReadRegistration(name, platform::MessagesLocale().language, registration, error)) {
    plugin = OstrelPlugin::Load(registration, 1, error);
  }
  if (plugin) root = plugin->CreateRoot(error);
  if (!root) {
    std::fprintf(stderr, "Ostrel21: %s\n", error.c_str());
    return 1;
  }
  console.SetPluginFiles(registration.helpFile, registration.messageHelpFile);
  console.SetRoot(std::move(root));
  web.Attach(console, plugin->Caption());
  web.SetLanguage(registration.language);
  console.RestoreSelection();

  if (!server.Start(error)) {
    std::fprintf(stderr, "Ostrel21: %s\n", error.c_str());
    return 2;
  }
  std::printf("Ostrel21: the console of %s is at %s\n", name.c_str(), server.Url().c_str());
  std::fflush(stdout);
  if (options.openBrowser && HasDesktop()) platform::StartDetached({"xdg-open", server.Url()});

  std::thread signals([&loop, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    loop.Quit();
  });
  loop.Run();
  console.RememberSelection();
  server.Stop();
  // Wake the signal thread if the loop ended another way.
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  return 0;
}
