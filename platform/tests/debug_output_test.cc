/*
 * Checks that DebugOutput writes nothing while QORV_DEBUG_OUTPUT is unset and appends to the named
 * file while it is set, reading the variable again on each call.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/tests/test_support.h"

namespace {

TEST(DebugOutputTest, SilentUnlessAFileIsNamed) {
  platform_test::TempPrefix prefix;
  std::string file = prefix.path().string() + "/debug.log";
  unsetenv("QORV_DEBUG_OUTPUT");
  platform::DebugOutput("not written\n");
  setenv("QORV_DEBUG_OUTPUT", file.c_str(), 1);
  platform::DebugOutput("one\n");
  platform::DebugOutput("two\n");
  unsetenv("QORV_DEBUG_OUTPUT");
  platform::DebugOutput("not written either\n");
  // Only the two calls made while the variable was set reach the file, in call order.
  EXPECT_EQ(platform_test::ReadFile(file), "one\ntwo\n");
}

}  // namespace
