/*
 * Builds the console host in dependency order (resources, resource stack, UI loop, console) and
 * tears it down in reverse, so the console goes first.
 */
#include "peers/console/dialogs/configurations/tests/dialog_fixture.h"

bool DialogHost::Start(std::string& error) {
  resources_ = OstrelResources::Load(QORV_CONFIG_RESOURCES, error);
  if (!resources_) return false;
  stack_ = std::make_unique<OstrelResourceStack>(resources_.get());
  loop_ = std::make_unique<OstrelUiLoop>();
  console_ = std::make_unique<OstrelConsole>(*loop_, frontend);
  return true;
}

DialogHost::~DialogHost() {
  console_.reset();
  loop_.reset();
  stack_.reset();
}
