// A host on the scripted front end with the test plug-in registered and loaded, in a
// registry prefix of the test's own. The test's thread is the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "peers/console/host/console.h"
#include "peers/console/host/node.h"
#include "peers/console/host/plugin_loader.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"
#include "tests/support/temp_prefix.h"

constexpr const char* kTestPluginName = "Test Plugin";

// Registers the test plug-in as the setup library would, for language "ENU".
void RegisterTestPlugin(const std::string& name = kTestPluginName);
// <build>/lib/ostrel_test_plugin
std::string TestPluginDataFolder();

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The node at `path` below "Test Console" ("Servers/alpha"); fails the test if none.
  COstrelTreeListItem* Node(const std::string& path);
  // Runs a menu command on the node at `path` (further nodes join the selection).
  int Run(const std::string& path, int command, const std::vector<std::string>& more = {});
  // The names of the node's children as the list shows them (column 1).
  std::vector<std::string> ListNames(const std::string& path);
  // The text of list column `column` of the node at `path`.
  std::string Cell(const std::string& path, int column);
  // Runs the UI tasks waiting (removed nodes are destroyed then).
  void Settle() { loop_->PumpPending(); }

  qorv::testing::TempPrefix prefix_{"ostrel_host"};
  std::unique_ptr<OstrelUiLoop> loop_;
  OstrelScriptedFrontend frontend_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelPlugin> plugin_;
};
