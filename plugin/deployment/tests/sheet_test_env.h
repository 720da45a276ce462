// The plug-in's sheets on the scripted front end, against a QorvServer of the test's
// own: a UI loop and console on the test's thread, and the plug-in's resource
// fragments (plugin/resources/enu/*.json of the source tree) as the resource instance.
#pragma once

#include <memory>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace plugin_test {

// The fragments merged into one resource instance; null (with `error`) when one
// cannot be read.
std::unique_ptr<OstrelResources> LoadPluginResources(std::string& error);

class SheetTest : public harrow_test::ServerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<OstrelResources> resources_;
  std::unique_ptr<OstrelResourceStack> stack_;
  std::unique_ptr<OstrelUiLoop> loop_;
  OstrelScriptedFrontend frontend_;
  std::unique_ptr<OstrelConsole> console_;
};

}  // namespace plugin_test
