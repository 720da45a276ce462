/*
 * Builds the test dialog host: a UI loop, a console on the scripted front end, and one resource
 * fragment of the plug-in, loaded from the source tree as the current resource stack.
 */
#include "peers/console/dialogs/users/tests/dialog_fixture.h"

#include <cstdlib>

namespace qorvdlgs_test {

DialogHost::DialogHost(const std::string& fragment)
    : loop_(std::make_unique<OstrelUiLoop>()),
      console_(std::make_unique<OstrelConsole>(*loop_, frontend)) {
  // When QORV_SOURCE_DIR is not set, the path is taken relative to the current directory.
  const char* source = std::getenv("QORV_SOURCE_DIR");
  std::string path = std::string(source != nullptr ? source : ".") + "/plugin/resources/enu/" +
                     fragment;
  std::string error;
  resources_ = OstrelResources::Load(path, error);
  // A load failure fails the test with the loader's message, but construction goes on.
  EXPECT_NE(resources_, nullptr) << error;
  stack_ = std::make_unique<OstrelResourceStack>(resources_.get());
}

// The resource stack goes first, then the console before the loop it was built on.
DialogHost::~DialogHost() {
  stack_.reset();
  console_.reset();
  loop_.reset();
}

void DialogTest::SetUp() {
  harrow_test::ServerFixture::SetUp();
  host_ = std::make_unique<DialogHost>(fragment_);
}

}  // namespace qorvdlgs_test
