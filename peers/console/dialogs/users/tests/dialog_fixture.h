// The dialogs under test beside a QorvServer of the test's own: the shared dialog host
// (scripted front end, the test's thread as the UI thread) with one resource fragment
// of the plug-in as the current resource instance.
#pragma once

#include <memory>
#include <string>

#include "peers/console/dialogs/testsupport/dialog_fixture.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace qorvdlgs_test {

class DialogTest : public harrow_test::ServerFixture {
 protected:
  // `fragment`: a file of plugin/resources/enu/ ("organizations.json").
  explicit DialogTest(const std::string& fragment) : fragment_(fragment) {}
  void SetUp() override {
    harrow_test::ServerFixture::SetUp();
    host_ = std::make_unique<DialogHost>(PluginFragment(fragment_));
    ASSERT_EQ(host_->Error(), "");
  }
  void TearDown() override { host_.reset(); }

  OstrelScriptedFrontend& Frontend() { return host_->frontend; }

  std::string fragment_;
  std::unique_ptr<DialogHost> host_;
};

}  // namespace qorvdlgs_test
