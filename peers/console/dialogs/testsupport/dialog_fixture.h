// Test support for the dialog families: a console host on the scripted front end, run
// by the test's own thread as the UI thread, with resource fragments (JSON files of the
// plug-in's resource format) loaded as the current resource instance, so dialogs find
// their templates and texts.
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

// The one fragment of the plug-in's English resources named `name` ("users.json").
inline std::vector<std::string> PluginFragment(const std::string& name) {
  return {"plugin/resources/enu/" + name};
}

// The host alone: UI loop, console, front end and resources, for as long as it lives.
class DialogHost {
 public:
  // `fragments`: paths relative to the source tree ("plugin/resources/enu/users.json").
  explicit DialogHost(const std::vector<std::string>& fragments);
  ~DialogHost();

  // "" when the fragments were read; otherwise why not.
  const std::string& Error() const { return error_; }
  // The lines of the front end's log that begin with `prefix` ("open dialog").
  std::vector<std::string> LogLines(const std::string& prefix) const;

  OstrelScriptedFrontend frontend;

 private:
  std::unique_ptr<OstrelUiLoop> loop_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelResources> resources_;
  std::optional<OstrelResourceStack> stack_;
  std::string error_;
};

// A DialogHost for each test, in a registry prefix of the test's own.
class DialogFixture : public ::testing::Test {
 protected:
  explicit DialogFixture(const std::vector<std::string>& fragments) : host_(fragments) {}
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    ASSERT_EQ(host_.Error(), "");
  }

  std::vector<std::string> LogLines(const std::string& prefix) const { return host_.LogLines(prefix); }

  qorv::testing::TempPrefix prefix_{"qorvdlgs"};
  DialogHost host_;
  OstrelScriptedFrontend& frontend_ = host_.frontend;
};
