/*
 * Test helpers around one loaded test plug-in. RegisterTestPlugin writes its entries to the
 * platform registry under the local-machine root. SetUp then builds a UI loop and a console wired
 * to the scripted front end. It reads the plug-in's ENU registration, loads the plug-in and gives
 * the console the plug-in's root. Node, Run, ListNames and Cell address nodes by a slash path
 * below the root caption "Test Console". TearDown destroys the console before the loop it was
 * built on.
 */
#include "peers/console/host/tests/host_fixture.h"

#include <cstdlib>

#include "platform/registry.h"

namespace {
constexpr const char* kPluginsKey = "Software\\Quintaris\\Ostrel2.1\\Plugins\\";
}  // namespace

std::string TestPluginDataFolder() {
  // The build folder comes from the environment, otherwise from the compile-time default,
  // otherwise "."; unset and without a default, the result is "./lib/ostrel_test_plugin".
  const char* build = std::getenv("QORV_BUILD_DIR");
#ifdef OSTREL_DEFAULT_BUILD_DIR
  if (!build) build = OSTREL_DEFAULT_BUILD_DIR;
#endif
  return std::string(build ? build : ".") + "/lib/ostrel_test_plugin";
}

void RegisterTestPlugin(const std::string& name) {
  using platform::RegRoot;
  // The plug-in library sits under the plug-in's key. The resource file and both help files sit
  // under its Locale\ENU subkey, and all of them point into the data folder.
  std::string key = kPluginsKey + name;
  std::string folder = TestPluginDataFolder();
  platform::RegSetString(RegRoot::kLocalMachine, key, "PluginDLL", folder + "/libOstrelTestPlugin.so");
  platform::RegSetDword(RegRoot::kLocalMachine, key, "RegFlag", 0);
  platform::RegSetString(RegRoot::kLocalMachine, key + "\\Locale\\ENU", "ResourceDLL",
                         folder + "/test_plugin.ENU");
  platform::RegSetString(RegRoot::kLocalMachine, key + "\\Locale\\ENU", "HelpFile",
                         folder + "/html/frame.htm");
  platform::RegSetString(RegRoot::kLocalMachine, key + "\\Locale\\ENU", "MessageHelpFile",
                         folder + "/html/frame.htm");
}

void HostFixture::SetUp() {
  ASSERT_TRUE(prefix_.ok());
  loop_ = std::make_unique<OstrelUiLoop>();
  console_ = std::make_unique<OstrelConsole>(*loop_, frontend_);
  // Must run before OstrelReadRegistration, which reads these entries.
  RegisterTestPlugin();
  OstrelPluginRegistration registration;
  std::string error;
  ASSERT_TRUE(OstrelReadRegistration(kTestPluginName, "ENU", registration, error)) << error;
  plugin_ = OstrelPlugin::Load(registration, 1, error);
  ASSERT_TRUE(plugin_) << error;
  console_->SetPluginFiles(registration.helpFile, registration.messageHelpFile);
  auto root = plugin_->CreateRoot(error);
  ASSERT_TRUE(root) << error;
  console_->SetRoot(std::move(root));
}

void HostFixture::TearDown() {
  // The console holds a reference to the loop, so it is destroyed first.
  console_.reset();
  loop_.reset();
}

COstrelTreeListItem* HostFixture::Node(const std::string& path) {
  // An empty path means the root itself; "A/B" becomes "Test Console/A/B".
  std::string full = path.empty() ? "Test Console" : "Test Console/" + path;
  COstrelTreeListItem* node = console_->FindPath(full);
  // A missing node fails the test but still returns nullptr, so callers check it.
  EXPECT_NE(node, nullptr) << full;
  return node;
}

int HostFixture::Run(const std::string& path, int command, const std::vector<std::string>& more) {
  COstrelTLItemList selection;
  selection.push_back(Node(path));
  for (const std::string& other : more) selection.push_back(Node(other));
  return console_->RunCommand(selection, command);
}

std::vector<std::string> HostFixture::ListNames(const std::string& path) {
  std::vector<std::string> names;
  COstrelTreeListItem* node = Node(path);
  // Children are made to exist before they are counted; if that fails, the list is empty.
  if (!node || !console_->EnsureChildren(node)) return names;
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    treeListViewInfo* info = nullptr;
    // Column 1 is read as the name; a child that gives no info shows "?".
    node->Child(i)->GetListViewInfo(info, 1, 0);
    names.push_back(info ? info->text : "?");
  }
  return names;
}

std::string HostFixture::Cell(const std::string& path, int column) {
  treeListViewInfo* info = nullptr;
  COstrelTreeListItem* node = Node(path);
  // An empty string is returned when the node is missing or gives no info.
  if (node) node->GetListViewInfo(info, column, 0);
  return info ? info->text : "";
}
