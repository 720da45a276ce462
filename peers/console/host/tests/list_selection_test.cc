// Rows selected in the list: the first selected node hears of the whole selection,
// while the tree keeps its selected node and the address stays where it is. The test
// plug-in traces each ItemSelected ("<node path>: ItemSelected <names>").
#include "peers/console/host/console.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "peers/console/host/host_services.h"
#include "peers/console/host/tests/host_fixture.h"
#include "platform/file_util.h"

namespace {

class ListSelection : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    gOstrelPluginTraceLevel = 4;
  }
  void TearDown() override {
    gOstrelPluginTraceLevel = 0;
    HostFixture::TearDown();
  }

  // The ItemSelected calls traced so far, as "<node path>: ItemSelected <names>".
  std::vector<std::string> Calls() {
    std::string text;
    platform::ReadWholeFile(prefix_.path().string() + "/console/Ostrel21.trace", text);
    std::vector<std::string> calls;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      size_t at = line.find("Test Console");
      if (line.find("ItemSelected") != std::string::npos && at != std::string::npos) {
        calls.push_back(line.substr(at));
      }
    }
    return calls;
  }

  COstrelTLItemList Rows(std::initializer_list<const char*> paths) {
    COstrelTLItemList rows;
    for (const char* path : paths) rows.push_back(Node(path));
    return rows;
  }

  std::string PageLine(const std::string& path, size_t line) {
    htmlViewInfo* info = nullptr;
    Node(path)->GetHtmlViewInfo(info, COstrelTreeListItem::kNodePage);
    return info && info->lines.size() > line ? info->lines[line] : "";
  }
};

TEST_F(ListSelection, FirstRowHearsOfTheWholeSelectionAndTheTreeKeepsItsNode) {
  ASSERT_TRUE(console_->NavigateTo("Test Console/Servers"));
  COstrelTreeListItem* servers = console_->Selected();
  const size_t navigations = frontend_.Navigations().size();
  ASSERT_EQ(Calls(), (std::vector<std::string>{"Test Console/Servers: ItemSelected Servers"}));

  // One row: the row is told, with itself; its page is its own.
  COstrelTLItemList one = Rows({"Servers/beta"});
  ASSERT_TRUE(console_->SelectInList(one));
  EXPECT_EQ(Calls().back(), "Test Console/Servers/beta: ItemSelected beta");
  EXPECT_EQ(PageLine("Servers/beta", 0), "NodeCaption=beta");

  // Several rows, in the list's order: only the first is told, of all of them, and its
  // page is the one its ItemSelected made for the selection.
  COstrelTLItemList three = Rows({"Servers/beta", "Servers/alpha", "Servers/gamma"});
  ASSERT_TRUE(console_->SelectInList(three));
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "Test Console/Servers: ItemSelected Servers",
                         "Test Console/Servers/beta: ItemSelected beta",
                         "Test Console/Servers/beta: ItemSelected beta, alpha, gamma"}));
  EXPECT_EQ(PageLine("Servers/beta", 0), "NodeCaption=3 items selected");
  EXPECT_EQ(PageLine("Servers/beta", 2), "NodeComment=beta, alpha, gamma");

  // The tree's node is neither changed nor told again, and nothing navigated.
  EXPECT_EQ(console_->Selected(), servers);
  EXPECT_EQ(frontend_.Navigations().size(), navigations);

  COstrelTLItemList none;
  EXPECT_FALSE(console_->SelectInList(none));
  EXPECT_EQ(Calls().size(), 3u);
  EXPECT_EQ(console_->Selected(), servers);
}

TEST_F(ListSelection, SelectingTheRowInTheTreeShowsItsOwnPageAgain) {
  COstrelTLItemList two = Rows({"Servers/beta", "Servers/gamma"});
  ASSERT_TRUE(console_->SelectInList(two));
  ASSERT_EQ(PageLine("Servers/beta", 0), "NodeCaption=2 items selected");
  ASSERT_TRUE(console_->Select(Node("Servers/beta")));
  EXPECT_EQ(Calls().back(), "Test Console/Servers/beta: ItemSelected beta");
  EXPECT_EQ(PageLine("Servers/beta", 0), "NodeCaption=beta");
}

}  // namespace
