// A host on the scripted front end, run by the test's own thread as the UI thread,
// with resource fragments (JSON files of the plug-in's resource format) loaded as
// the current resource instance, so dialogs find their templates and texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"
#include "tests/support/temp_prefix.h"

// The resource text of the fragments at `paths` (relative to the source tree, found
// through $QORV_SOURCE_DIR) merged into one, the later file's entries winning.
std::string MergedResourceFragments(const std::vector<std::string>& paths);

class DialogFixture : public ::testing::Test {
 protected:
  explicit DialogFixture(std::vector<std::string> fragments) : fragments_(std::move(fragments)) {}
  void SetUp() override;
  void TearDown() override;

  // The lines of the front end's log that begin with `prefix` ("open dialog").
  std::vector<std::string> LogLines(const std::string& prefix) const;

  qorv::testing::TempPrefix prefix_{"qorvdlgs"};
  std::unique_ptr<OstrelUiLoop> loop_;
  OstrelScriptedFrontend frontend_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelResources> resources_;
  std::optional<OstrelResourceStack> stack_;

 private:
  std::vector<std::string> fragments_;
};
