// The dialogs under test: a console host on the scripted front end (the test's thread
// is the UI thread) with one resource fragment of the plug-in as the current resource
// instance, beside a QorvServer of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace qorvdlgs_test {

// The host part alone: loop, console, front end and resources.
class DialogHost {
 public:
  // `fragment`: a file of plugin/resources/enu/ ("organizations.json").
  explicit DialogHost(const std::string& fragment);
  ~DialogHost();

  OstrelScriptedFrontend frontend;

 private:
  std::unique_ptr<OstrelUiLoop> loop_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelResources> resources_;
  std::unique_ptr<OstrelResourceStack> stack_;
};

class DialogTest : public harrow_test::ServerFixture {
 protected:
  explicit DialogTest(const std::string& fragment) : fragment_(fragment) {}
  void SetUp() override;
  void TearDown() override { host_.reset(); }

  OstrelScriptedFrontend& Frontend() { return host_->frontend; }

  std::string fragment_;
  std::unique_ptr<DialogHost> host_;
};

}  // namespace qorvdlgs_test
