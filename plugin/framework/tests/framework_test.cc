// The node framework inside the host with the plug-in loaded: plug-in-wide operations,
// the host defaults of CPluginNode, setting rows, the multi-selection item, the icon
// table and sorted insertion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugin/framework/explorer_item.h"
#include "plugin/framework/folder_node.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/framework/report_node.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/temp_prefix.h"

// The plug-in's exported caption function, which works on a caller-owned buffer.
extern "C" void GetPluginCaption(char* buffer);

namespace {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary prefix must exist before the host starts.
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    ASSERT_TRUE(host_.Start(error)) << error;
  }
  std::string ExportCaption(const std::string& in) {
    char buffer[1024] = {};
    // copy adds no terminator; the zero-filled buffer supplies it.
    in.copy(buffer, in.size());
    GetPluginCaption(buffer);
    return buffer;
  }

  qorv::testing::TempPrefix prefix_{"plugin_framework"};
  plugin_test::PluginHost host_;
};

TEST_F(FrameworkTest, PluginLoadsWithItsRootAndSettings) {
  COstrelTreeListItem* root = host_.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Id(), "Pelloric Servers");
  EXPECT_NE(root->GetResourceHandle(), nullptr);
  EXPECT_EQ(root->GetPluginName(), plugin_test::kPluginName);
  EXPECT_EQ(Settings().installFolder, plugin_test::PluginFolder());
  // The tutorial's links name the top of the tree as "...".
  EXPECT_TRUE(host_.Console().NavigateTo(".../Pelloric Servers"));
  EXPECT_FALSE(host_.Console().NavigateTo(".../Elsewhere"));
}

TEST_F(FrameworkTest, CaptionTogglesOnARepeatedIdAndTheExportFollowsOnce) {
  CPluginFolderNode node;
  // lastCaptionId starts at -1, so id 5 is new: the standard caption comes back and the one-time
  // flag is raised.
  EXPECT_EQ(node.GetPluginCaption(5), "Pelloric Servers");
  // The standard caption raised the one-time flag: the export writes the alternative.
  EXPECT_EQ(ExportCaption("anything"), "Calvara Pelloric Servers");
  EXPECT_EQ(ExportCaption("anything"), "Pelloric Servers");
  // Id 5 repeats, so the alternative caption comes back and no one-time flag is raised.
  EXPECT_EQ(node.GetPluginCaption(5), "Calvara Pelloric Servers");
  EXPECT_EQ(ExportCaption(""), "Pelloric Servers");
  EXPECT_EQ(ExportCaption("x"), "Calvara Pelloric Servers");
  // A different id returns to the standard caption.
  EXPECT_EQ(node.GetPluginCaption(6), "Pelloric Servers");
}

TEST_F(FrameworkTest, NodeDefaults) {
  CPluginFolderNode node;
  node.Initialize(nullptr, "Pelloric Servers/SRV1/Tools");
  // Initialize keeps only the last path segment, and with no parent the Id is that bare name.
  EXPECT_EQ(node.Id(), "Tools");
  EXPECT_EQ(node.GetViewMode(), 3);
  // 4 lies outside kLargeIcons..kReport and is rejected. 1 is accepted, and the margins below are
  // read in that mode.
  EXPECT_EQ(node.SetViewMode(4), 0);
  EXPECT_EQ(node.SetViewMode(1), 1);

  OstrelRect rect;
  int flag = 0;
  node.GetFrameMargins(rect, flag);
  // Mode 1 is not page-only, so the left margin is 150.
  EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{150, 84, 0, 0}));

  OstrelMenu menu;
  ASSERT_EQ(node.AppMenuInfo(menu), 1);
  ASSERT_FALSE(menu.empty());
  int enable = 1, check = 1;
  node.InitMenuInfo(kCmdPluginDisabled, enable, check, 0);
  EXPECT_EQ(enable, 0);
  node.InitMenuInfo(kCmdRefresh, enable, check, 0);
  EXPECT_EQ(enable, 1);
  COstrelTLItemList selection;
  // 35010 is not kCmdRefresh, so Command returns 0.
  EXPECT_EQ(node.Command(selection, 35010, 0, nullptr), 0);

  htmlViewInfo* page = nullptr;
  ASSERT_EQ(node.GetHtmlViewInfo(page, COstrelTreeListItem::kTutorialPage), 1);
  EXPECT_EQ(page->page, Settings().installFolder + "/tutorial/tutorial.htm");
  // Six lines: five fixed-caption lines plus the root line. With Id "Tools" the root line ends in
  // .../Tools.
  ASSERT_EQ(page->lines.size(), 6u);
  EXPECT_EQ(page->lines.back(), "idPelloricServer.navPath=.../Tools");
}

TEST_F(FrameworkTest, SettingRowsShowLabelValueAndFlagTexts) {
  auto on = CPropertyDisp::Flag("Compress", 1);
  // Any flag other than 1 gives the off text.
  auto off = CPropertyDisp::Flag("Encrypt", 2);
  treeListViewInfo* cell = nullptr;
  on->GetListViewInfo(cell, 1, 0);
  EXPECT_EQ(cell->text, "Compress");
  on->GetListViewInfo(cell, 2, 0);
  EXPECT_EQ(cell->text, "Yes");
  EXPECT_EQ(cell->flags, CPropertyDisp::kValueCellFlag);
  off->GetListViewInfo(cell, 2, 0);
  EXPECT_EQ(cell->text, "No");
  EXPECT_EQ(on->HasViewMode(2), 0);
  // A report-only node accepts mode 3 alone.
  EXPECT_EQ(on->HasViewMode(3), 1);

  htmlViewInfo* page = nullptr;
  on->SetViewMode(3);
  on->GetHtmlViewInfo(page, COstrelTreeListItem::kNodePage);
  EXPECT_EQ(page->lines[1], "NodeCaption=Compress");
  EXPECT_EQ(page->lines[2],
            "NodeImage=<img border=0 alt=\"\" src=\"graphics\\node_folder_log.gif\" width=102 height=84>");
}

TEST_F(FrameworkTest, SelectionOfTwentyListsSixteen) {
  std::vector<std::unique_ptr<CPropertyDisp>> rows;
  COstrelTLItemList selection;
  for (int i = 0; i < 20; ++i) {
    rows.push_back(std::make_unique<CPropertyDisp>("row" + std::to_string(i), ""));
    selection.push_back(rows.back().get());
  }
  CExplorerTreeListItem item;
  item.cells[0].text = "Users";
  item.cells[1].text = "Sales";
  item.ItemSelected(selection);
  htmlViewInfo* page = nullptr;
  item.GetHtmlViewInfo(page, 1);
  // The expected page counts all twenty rows but names only the first sixteen.
  std::string expected = "Info=<BR>20 items selected<BR><BR>";
  for (int i = 0; i < 16; ++i) expected += "row" + std::to_string(i) + "<BR>";
  EXPECT_EQ(page->lines, (std::vector<std::string>{expected, "Label=Users", "Name=<B>Sales</B><BR>"}));

  COstrelTLItemList one;
  one.push_back(rows[0].get());
  item.ItemSelected(one);
  item.GetHtmlViewInfo(page, 1);
  // One selected row gives its name alone, without a count.
  EXPECT_EQ(page->lines[0], "Info=<BR>row0<BR>");
}

TEST_F(FrameworkTest, MissingIconFileLeavesOnlyItsEntryEmpty) {
  std::filesystem::path folder = prefix_.path() / "install";
  std::filesystem::create_directories(folder / "html" / "graphics");
  for (int i = 0; i < kIconCount; ++i) {
    if (i == 7) continue;  // Runner.ico is missing
    std::ofstream(folder / "html" / "graphics" / IconFileName(i)) << "icon";
  }
  // The install folder is swapped and the table reset so that LoadOnce reads the new folder; both
  // are restored at the end.
  std::string installed = Settings().installFolder;
  Settings().installFolder = folder.string();
  ResetIconTableForTest();
  AddIconsToHost(*host_.Root());
  EXPECT_EQ(IconPicture(7), "");
  // The host keeps what it had at index 7 (the installed icon); nothing from here.
  EXPECT_EQ(host_.Console().Image(16, 7).find(folder.string()), std::string::npos);
  for (int i : {0, 6, 8, 42}) {
    EXPECT_NE(IconPicture(i), "") << i;
    EXPECT_EQ(host_.Console().Image(32, i), IconPicture(i)) << i;
  }
  // The lookup ignores case.
  EXPECT_EQ(IconIndex("RUNNER.ICO"), 7);
  // An unknown name falls back to 0.
  EXPECT_EQ(IconIndex("nothing.ico"), 0);
  Settings().installFolder = installed;
  // Reset again so that later tests load icons from the real install folder.
  ResetIconTableForTest();
}

TEST_F(FrameworkTest, SortedInsertionSkipsEqualNames) {
  CPluginFolderNode parent;
  auto named = [](const char* name) {
    auto node = std::make_unique<CPluginFolderNode>();
    node->SetName(name);
    return node;
  };
  for (const char* name : {"beta", "Delta", "alpha", "Charlie"}) ASSERT_NE(parent.InsertSorted(named(name)), nullptr);
  // BETA equals beta without regard to case, so nullptr comes back and the list is unchanged.
  EXPECT_EQ(parent.InsertSorted(named("BETA")), nullptr);
  std::vector<std::string> names;
  for (size_t i = 0; i < parent.ChildCount(); ++i) names.push_back(static_cast<CPluginNode*>(parent.Child(i))->GetName());
  // In case-insensitive order, Charlie sorts between beta and Delta.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "Charlie", "Delta"}));
}

// Many children inserted at once end as the same children inserted one by one: in
// name order without regard to case, the first of equal names kept (among the new
// ones and against those already there).
TEST_F(FrameworkTest, SortedInsertionOfManyMatchesOneByOne) {
  auto named = [](const std::string& name) {
    auto node = std::make_unique<CPluginFolderNode>();
    node->SetName(name);
    return node;
  };
  auto names = [](const CPluginNode& parent) {
    std::vector<std::string> out;
    for (size_t i = 0; i < parent.ChildCount(); ++i) out.push_back(static_cast<CPluginNode*>(parent.Child(i))->GetName());
    return out;
  };
  struct Case {
    std::vector<std::string> present, added, expected;
  };
  const std::vector<Case> cases = {
      {{}, {"delta", "Alpha", "charlie", "alpha", "Bravo"}, {"Alpha", "Bravo", "charlie", "delta"}},
      {{"beta", "Delta"}, {"ECHO", "beta", "Alpha", "delta", "Charlie", "BETA2", "a"},
       {"a", "Alpha", "beta", "BETA2", "Charlie", "Delta", "ECHO"}},
      {{"m"}, {}, {"m"}},
      {{"b", "d"}, {"e", "c", "a", "C"}, {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    CPluginFolderNode oneByOne, atOnce;
    for (const std::string& name : c.present) {
      oneByOne.InsertSorted(named(name));
      atOnce.InsertSorted(named(name));
    }
    // expectedCount counts the one-by-one insertions that succeeded, and the batch must report the
    // same number.
    size_t expectedCount = 0;
    std::vector<std::unique_ptr<CPluginNode>> batch;
    for (const std::string& name : c.added) {
      if (oneByOne.InsertSorted(named(name)) != nullptr) ++expectedCount;
      batch.push_back(named(name));
    }
    EXPECT_EQ(atOnce.InsertSorted(std::move(batch)), expectedCount);
    EXPECT_EQ(names(atOnce), c.expected);
    EXPECT_EQ(names(oneByOne), c.expected);
    // Every inserted child must point back to the parent it was inserted into.
    for (size_t i = 0; i < atOnce.ChildCount(); ++i) EXPECT_EQ(atOnce.Child(i)->GetParent(), &atOnce);
  }
}

}  // namespace
