// A console host on the scripted front end with the plug-in's configuration texts and
// templates as its resources: the test's thread is the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"

class DialogHost {
 public:
  // False, with `error`, when the resources cannot be read.
  bool Start(std::string& error);
  ~DialogHost();

  OstrelScriptedFrontend frontend;

 private:
  std::unique_ptr<OstrelResources> resources_;
  std::unique_ptr<OstrelResourceStack> stack_;
  std::unique_ptr<OstrelUiLoop> loop_;
  std::unique_ptr<OstrelConsole> console_;
};

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.Start(error)) << error;
  }

  DialogHost host_;
  OstrelScriptedFrontend& frontend_ = host_.frontend;
};
