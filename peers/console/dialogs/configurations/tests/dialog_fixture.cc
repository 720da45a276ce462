#include "peers/console/dialogs/configurations/tests/dialog_fixture.h"

#include <string>

void DialogFixture::SetUp() {
  std::string error;
  resources_ = OstrelResources::Load(QORV_CONFIG_RESOURCES, error);
  ASSERT_TRUE(resources_) << error;
  stack_ = std::make_unique<OstrelResourceStack>(resources_.get());
  loop_ = std::make_unique<OstrelUiLoop>();
  console_ = std::make_unique<OstrelConsole>(*loop_, frontend_);
}

void DialogFixture::TearDown() {
  console_.reset();
  loop_.reset();
  stack_.reset();
}
