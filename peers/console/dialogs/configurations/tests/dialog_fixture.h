// A console host on the scripted front end with the plug-in's configuration texts and
// templates as its resources: the test's thread is the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<OstrelUiLoop> loop_;
  OstrelScriptedFrontend frontend_;
  std::unique_ptr<OstrelConsole> console_;
  std::unique_ptr<OstrelResources> resources_;
  std::unique_ptr<OstrelResourceStack> stack_;
};
