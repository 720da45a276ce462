// The root node in the host: one server node per list entry, made by class name.
#include "plugin/serverlist/server_enum.h"

#include <gtest/gtest.h>

#include "peers/console/host/class_registry.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/temp_prefix.h"

namespace {

// Stands in for the server node: records how the root initialized it.
class FakeServerTI : public CPluginNode {
 public:
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override {
    initializedWith = name;
    return CPluginNode::Initialize(parent, name);
  }
  std::string initializedWith;
};

TEST(RootNode, MakesOneServerNodePerEntryInListOrder) {
  qorv::testing::TempPrefix prefix("plugin_root");
  OstrelRegisterClass("CServerTI", typeid(FakeServerTI), [] { return std::make_unique<FakeServerTI>(); });
  std::string name = "zeta";
  SaveServerEntry(name, "1900", "", ServerSaveMode::kNew);
  name = "alpha";
  SaveServerEntry(name, "1901", "first", ServerSaveMode::kNew);

  plugin_test::PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Start(error)) << error;
  auto* root = dynamic_cast<CServerTIEnum*>(host.Root());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(host.ListColumn(""), (std::vector<std::string>{"ALPHA", "ZETA"}));
  auto* first = dynamic_cast<FakeServerTI*>(root->Child(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->initializedWith, "ALPHA");
  EXPECT_EQ(first->Id(), "Pelloric Servers/ALPHA");
  EXPECT_EQ(root->Ports(), (std::vector<unsigned>{1901, 1900}));
  EXPECT_EQ(root->Comments(), (std::vector<std::string>{"first", ""}));

  std::vector<std::string> columns;
  std::vector<int> widths, formats, ids;
  EXPECT_EQ(root->ListColumns(columns, widths, formats, ids), 3);
  EXPECT_EQ(columns, (std::vector<std::string>{"Server", "Port", "Comment"}));
  EXPECT_EQ(widths, (std::vector<int>{200, 200, 200}));
  OstrelUnregisterClass("CServerTI");
}

}  // namespace
