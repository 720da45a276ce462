// A node's list as the front end receives it: whole, cut after the rows in sight with
// the rest asked for after, and a node that names no columns.
#include "peers/console/host/web/list_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// A node whose list has two columns, "Name" and "Size", or none when `named` is false.
class ListNode : public COstrelTreeListItem {
 public:
  ListNode(std::string name, bool named = true) : name_(std::move(name)), named_(named) {}
  int GetTreeViewInfo(treeListViewInfo*& info, int) override {
    // Fills one reused member cell and returns its address, so the pointer is good only until this
    // node's next call; icon 4 here and 7 in list cells let the tests tell which call filled a
    // row.
    cell_ = {4, 4, "tree " + name_, 0};
    info = &cell_;
    return 1;
  }
  int GetListViewInfo(treeListViewInfo*& info, int column, int) override {
    // Column id 1 gives the name and any other id the name's length, so "bb" yields the cells "bb"
    // and "2".
    cell_ = {7, 7, column == 1 ? name_ : std::to_string(name_.size()), 0};
    info = &cell_;
    return 1;
  }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths, std::vector<int>& formats,
                  std::vector<int>& ids) override {
    // Returning 0 makes the list fall back to a single Name column filled from the tree text.
    if (!named_) return 0;
    names = {"Name", "Size"};
    widths = {200, 80};
    formats = {0, 1};
    ids = {1, 2};
    return 2;
  }
  int GetImageListOffset() override { return 0; }
  std::string GetPluginName() override { return "List"; }
  void* GetResourceHandle() override { return nullptr; }
  std::string GetMessageHelpFile() override { return ""; }
  std::string GetHelpFile() override { return ""; }
  std::string GetPluginCaption(int) override { return "List"; }

 private:
  std::string name_;
  bool named_;
  treeListViewInfo cell_;
};

// The children are always named nodes; only the parent's `named` decides whether the list has
// columns.
std::unique_ptr<ListNode> NodeWithChildren(const std::vector<std::string>& names, bool named = true) {
  auto node = std::make_unique<ListNode>("parent", named);
  for (const std::string& name : names) node->AddChild(std::make_unique<ListNode>(name));
  return node;
}

// Collects each row's first cell, the one that holds the name.
std::vector<std::string> FirstCells(const json& rows) {
  std::vector<std::string> cells;
  for (const json& row : rows) cells.push_back(row["cells"][0]);
  return cells;
}

TEST(ListTextTest, AWholeListHoldsEveryRowAndNoRest) {
  auto node = NodeWithChildren({"a", "bb", "ccc"});
  // 0 means no cut, and neither 3 nor 50 is below the child count of 3, so none of them adds
  // "rest".
  for (size_t first : {0UL, 3UL, 50UL}) {
    json list = json::parse(OstrelListText(node.get(), first));
    EXPECT_EQ(list["count"], 3) << first;
    EXPECT_FALSE(list.contains("rest")) << first;
    EXPECT_EQ(FirstCells(list["rows"]), (std::vector<std::string>{"a", "bb", "ccc"})) << first;
  }
  json list = json::parse(OstrelListText(node.get()));
  EXPECT_EQ(list["columns"].size(), 2U);
  EXPECT_EQ(list["columns"][1]["format"], 1);
  // Row 1's cells come from column ids 1 and 2: the name and its length.
  EXPECT_EQ(list["rows"][1]["cells"], json::array({"bb", "2"}));
  // The icon is the image of the first cell's list call.
  EXPECT_EQ(list["rows"][1]["icon"], 7);
  EXPECT_EQ(list["rows"][1]["h"], node->Child(1)->Handle());
}

TEST(ListTextTest, ACutListHoldsItsFirstRowsAndTheRestFollowsFromThere) {
  auto node = NodeWithChildren({"a", "b", "c", "d", "e"});
  // first = 2 with five children is a cut: two rows, and "rest".
  json head = json::parse(OstrelListText(node.get(), 2));
  EXPECT_EQ(head["count"], 5);
  EXPECT_EQ(head["rest"], true);
  EXPECT_EQ(FirstCells(head["rows"]), (std::vector<std::string>{"a", "b"}));

  // Resumes at row 2 and takes at most 2 rows: c and d.
  json rest = json::parse(OstrelListRowsText(node.get(), 2, 2));
  EXPECT_EQ(rest["h"], node->Handle());
  EXPECT_EQ(rest["count"], 5);
  EXPECT_EQ(rest["from"], 2);
  EXPECT_EQ(FirstCells(rest["rows"]), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(rest["rows"][0]["h"], node->Child(2)->Handle());
  // Only one child remains from index 4 on, so the 100 is capped to 1 row.
  json last = json::parse(OstrelListRowsText(node.get(), 4, 100));
  EXPECT_EQ(FirstCells(last["rows"]), (std::vector<std::string>{"e"}));

  // Asked beyond the end (the list shrank meanwhile): no rows, and the count tells.
  json beyond = json::parse(OstrelListRowsText(node.get(), 9, 100));
  // from 9 is clamped to the count 5, leaving zero rows, while "from" still reports the 9 that was
  // asked for.
  EXPECT_EQ(beyond["count"], 5);
  EXPECT_TRUE(beyond["rows"].empty());
}

TEST(ListTextTest, ANodeNamingNoColumnsListsItsChildrenByTheirTreeText) {
  auto node = NodeWithChildren({"x", "y"}, false);
  json list = json::parse(OstrelListText(node.get()));
  ASSERT_EQ(list["columns"].size(), 1U);
  EXPECT_EQ(list["columns"][0]["caption"], "Name");
  // The Name column is filled by GetTreeViewInfo, whose text starts with "tree ", and the icon 4
  // comes from that call too.
  EXPECT_EQ(FirstCells(list["rows"]), (std::vector<std::string>{"tree x", "tree y"}));
  EXPECT_EQ(list["rows"][0]["icon"], 4);
}

}  // namespace
