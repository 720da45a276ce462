/*
 * Checks that DeleteKeyTree removes a registry key whose subkeys span more than one batch and go
 * more than one level deep, leaves a sibling key alone, and reports success when called again on a
 * key that is already gone.
 */
#include "setup/console_keys.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "setup/tests/setup_test_support.h"

namespace {

using platform::RegRoot;

class KeyDeleteTest : public setup_test::SetupWorld {};

// More subkeys than one batch of 128, one of them with a deeper tree.
TEST_F(KeyDeleteTest, DeletesWideAndDeepTrees) {
  const std::string root = "Software\\Tree";
  std::string reg = "Windows Registry Editor Version 5.00\n\n";
  // Builds the 130 direct children k0 to k129 as one .reg import, so the tree exists before
  // deletion without 130 separate registry calls.
  for (int i = 0; i < 130; ++i) {
    reg += "[HKEY_LOCAL_MACHINE\\" + root + "\\k" + std::to_string(i) + "]\n\"v\"=\"x\"\n\n";
  }
  // Gives k7 two more levels, so deletion must recurse as well as page through children.
  reg += "[HKEY_LOCAL_MACHINE\\" + root + "\\k7\\deeper\\still]\n\"v\"=\"x\"\n\n";
  setup_test::WriteFile(prefix + "/tree.reg", reg);
  ASSERT_EQ(platform::RegImportFile(prefix + "/tree.reg"), 0);
  ASSERT_EQ(platform::RegSubKeys(RegRoot::kLocalMachine, root).size(), 130u);
  // A sibling outside the tree, which must survive the deletion.
  ASSERT_EQ(platform::RegSetString(RegRoot::kLocalMachine, "Software\\Keep", "v", "x"), 0);
  EXPECT_TRUE(ostrel::DeleteKeyTree(RegRoot::kLocalMachine, root));
  EXPECT_NE(platform::RegOpenKey(RegRoot::kLocalMachine, root), 0);
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kLocalMachine, "Software\\Keep"), 0);
  // A missing key is already gone.
  EXPECT_TRUE(ostrel::DeleteKeyTree(RegRoot::kLocalMachine, root));
}

}  // namespace
