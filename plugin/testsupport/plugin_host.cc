/*
 * Registers the built plugin in the registry as its installer does, then Start builds the UI loop
 * and a console over the scripted front end, loads the plugin from that registration and installs
 * its root node. Node resolves paths below the root's id, and Run and ListColumn build on it to
 * run menu commands and read the children's column texts. Before Start, Node finds nothing, so Run
 * returns 0 and ListColumn returns an empty list.
 */
#include "plugin/testsupport/plugin_host.h"

#include <cstdlib>

#include "platform/registry.h"

namespace plugin_test {

// The build folder comes from QORV_BUILD_DIR, else from the compile-time default when one is
// defined, else "."; for example a build folder "/b" gives "/b/lib/qorvPluginS".
std::string PluginFolder() {
  const char* build = std::getenv("QORV_BUILD_DIR");
#ifdef QORV_PLUGIN_DEFAULT_BUILD_DIR
  if (!build) build = QORV_PLUGIN_DEFAULT_BUILD_DIR;
#endif
  return std::string(build ? build : ".") + "/lib/qorvPluginS";
}

void RegisterPlugin() {
  using platform::RegRoot;
  // The plugin's key is named by kPluginName; its "Locale\ENU" subkey holds the resource and help
  // file paths that Start reads back.
  std::string key = std::string("Software\\Quintaris\\Ostrel2.1\\Plugins\\") + kPluginName;
  std::string folder = PluginFolder();
  platform::RegSetString(RegRoot::kLocalMachine, key, "PluginDLL", folder + "/libqorvPluginS.so");
  platform::RegSetDword(RegRoot::kLocalMachine, key, "RegFlag", 0);
  std::string locale = key + "\\Locale\\ENU";
  platform::RegSetString(RegRoot::kLocalMachine, locale, "ResourceDLL", folder + "/qorvPluginS.ENU");
  platform::RegSetString(RegRoot::kLocalMachine, locale, "HelpFile", folder + "/html/help/index.htm");
  platform::RegSetString(RegRoot::kLocalMachine, locale, "MessageHelpFile",
                         folder + "/html/help/messages.htm");
}

// The console, which holds the root node the plugin made, goes first, then the loop it was built
// on; plugin_ is destroyed only after this body, so the plugin outlives its nodes.
PluginHost::~PluginHost() {
  console_.reset();
  loop_.reset();
}

// Each step needs the one before: the console needs the loop, the registration must be written
// before it is read, and the root comes from the loaded plugin. A failing step returns false,
// leaving its message in `error`.
bool PluginHost::Start(std::string& error) {
  loop_ = std::make_unique<OstrelUiLoop>();
  console_ = std::make_unique<OstrelConsole>(*loop_, frontend_);
  RegisterPlugin();
  OstrelPluginRegistration registration;
  if (!OstrelReadRegistration(kPluginName, "ENU", registration, error)) return false;
  plugin_ = OstrelPlugin::Load(registration, 1, error);
  if (!plugin_) return false;
  console_->SetPluginFiles(registration.helpFile, registration.messageHelpFile);
  auto root = plugin_->CreateRoot(error);
  if (!root) return false;
  console_->SetRoot(std::move(root));
  return true;
}

COstrelTreeListItem* PluginHost::Node(const std::string& path) {
  if (!Root()) return nullptr;
  std::string top = Root()->Id();
  // "" is the root itself; "SRV1" looks up "Pelloric Servers/SRV1".
  return console_->FindPath(path.empty() ? top : top + "/" + path);
}

int PluginHost::Run(const std::string& path, int command, const std::vector<std::string>& more) {
  COstrelTLItemList selection;
  // The node at `path` comes first in the selection, the `more` nodes after it; if any is missing
  // no command runs and 0 is returned.
  selection.push_back(Node(path));
  for (const std::string& other : more) selection.push_back(Node(other));
  for (COstrelTreeListItem* node : selection) {
    if (!node) return 0;
  }
  return console_->RunCommand(selection, command);
}

std::vector<std::string> PluginHost::ListColumn(const std::string& path, int column) {
  std::vector<std::string> texts;
  COstrelTreeListItem* node = Node(path);
  // EnsureChildren makes the children exist before they are read; if it fails the list is empty.
  if (!node || !console_->EnsureChildren(node)) return texts;
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    treeListViewInfo* info = nullptr;
    node->Child(i)->GetListViewInfo(info, column, 0);
    // A child that gives no info contributes "".
    texts.push_back(info ? info->text : "");
  }
  return texts;
}

}  // namespace plugin_test
