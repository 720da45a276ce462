// Test support for the plug-in's parts: the console host on the scripted front end with
// libqorvPluginS.so registered and loaded, and a QorvServer with sample data, logged on,
// behind an IServerContext. The test's thread is the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/host/console.h"
#include "peers/console/host/plugin_loader.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"

namespace plugin_test {

constexpr const char* kPluginName = "Calvara Pelloric Server";

// <build>/lib/qorvPluginS: the plug-in, its resource file and its html folder.
std::string PluginFolder();
// Registers the built plug-in for "ENU" in the current registry prefix, as its
// installer does.
void RegisterPlugin();

// The host with the plug-in loaded and its root node in place.
class PluginHost {
 public:
  PluginHost() = default;
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Registers and loads the plug-in. False with `error` when it cannot be loaded.
  bool Start(std::string& error);

  COstrelTreeListItem* Root() const { return console_ ? console_->Root() : nullptr; }
  // The node at `path` below the root ("SRV1/My Organization"); "" is the root.
  // nullptr when there is none.
  COstrelTreeListItem* Node(const std::string& path);
  // Runs a menu command on the node at `path` (further nodes join the selection).
  int Run(const std::string& path, int command, const std::vector<std::string>& more = {});
  // Texts of list column `column` of the node's children.
  std::vector<std::string> ListColumn(const std::string& path, int column = 1);
  // Runs the UI tasks waiting.
  void Settle() { loop_->PumpPending(); }

  OstrelScriptedFrontend& Frontend() { return frontend_; }
  OstrelConsole& Console() { return *console_; }

 private:
  std::unique_ptr<OstrelUiLoop> loop_;
  OstrelScriptedFrontend frontend_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelPlugin> plugin_;
};

}  // namespace plugin_test
