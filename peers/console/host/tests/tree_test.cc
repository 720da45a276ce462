// The node tree through the host: lazy children, navigation, lists, pages, marks and
// their refresh, removal, clipboard, drag and drop, restore by path.
#include "peers/console/host/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/output_view.h"
#include "peers/console/host/tests/host_fixture.h"
#include "peers/console/host/tests/test_plugin/test_plugin.h"
#include "platform/registry.h"

namespace {

using Tree = HostFixture;

// Counts lines that match exactly, so "busy 1" does not match "busy 10".
int Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// Refresh batches carry handles, not pointers, so a node is matched by its Handle.
bool Contains(const std::vector<unsigned long>& handles, COstrelTreeListItem* node) {
  return std::find(handles.begin(), handles.end(), node->Handle()) != handles.end();
}

// Children are built on first demand and only once, and building the root does not build its
// folders.
TEST_F(Tree, BuildsChildrenOnlyWhenFirstAskedAndOnlyOnce) {
  COstrelTreeListItem* root = console_->Root();
  EXPECT_EQ(root->ChildCount(), 0u);
  EXPECT_TRUE(root->GetState() & COstrelTreeListItem::kChildrenWanted);
  EXPECT_EQ(ListNames(""), (std::vector<std::string>{"Servers", "Archive", "Big list"}));
  EXPECT_TRUE(root->GetState() & COstrelTreeListItem::kChildrenBuilt);
  EXPECT_FALSE(root->GetState() & COstrelTreeListItem::kChildrenWanted);
  COstrelTreeListItem* servers = root->Child(0);
  EXPECT_EQ(servers->ChildCount(), 0u) << "a child's children wait for its own expansion";
  ListNames("Servers");
  // The second listing finds kChildrenWanted cleared, so it does no work and no wait cursor.
  ListNames("Servers");
  EXPECT_EQ(servers->ChildCount(), 3u);
  // Each build ran under the wait cursor: the root's and the servers' only.
  EXPECT_EQ(Count(frontend_.Log(), "busy 1"), 2);
  EXPECT_EQ(Count(frontend_.Log(), "busy 0"), 2);
}

// NavigateTo builds each level along the path. An unknown leaf or a partial segment such as "Serv"
// fails and leaves the selection unchanged.
TEST_F(Tree, NavigatesByPathBuildingTheWayAndRefusesUnknownPaths) {
  ASSERT_TRUE(console_->NavigateTo("Test Console/Servers/beta"));
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Servers/beta");
  EXPECT_EQ(frontend_.Navigations().back(), "Test Console/Servers/beta");
  EXPECT_FALSE(console_->NavigateTo("Test Console/Servers/delta"));
  EXPECT_FALSE(console_->NavigateTo("Test Console/Serv"));
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Servers/beta");
  // A node's own NavigateTo reaches the host the same way.
  EXPECT_EQ(Node("Servers/alpha")->NavigateTo("Test Console/Archive"), 1);
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Archive");
}

TEST_F(Tree, RestoresTheSelectedPathAtTheNextStart) {
  ASSERT_TRUE(console_->NavigateTo("Test Console/Servers/gamma"));
  console_->RememberSelection();
  // A second host in the same profile: a fresh root from the plug-in's class name.
  std::string error;
  // The new root has no children yet, so RestoreSelection must build every level on the stored
  // path.
  console_->SetRoot(plugin_->CreateRoot(error));
  ASSERT_NE(console_->Root(), nullptr) << error;
  EXPECT_EQ(console_->Root()->ChildCount(), 0u);
  ASSERT_TRUE(console_->RestoreSelection());
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Servers/gamma");
  // The profile lives in the user hive, which only its owner may read.
  struct stat info {};
  ASSERT_EQ(stat(platform::HivePath(platform::RegRoot::kCurrentUser).c_str(), &info), 0);
  // 0600 means the owner can read and write, and group and others have no access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Tree, ListColumnsCellsAndViewModes) {
  std::vector<std::string> names;
  std::vector<int> widths, formats, ids;
  COstrelTreeListItem* servers = Node("Servers");
  ASSERT_EQ(servers->ListColumns(names, widths, formats, ids), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Size", "Comment"}));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(formats[1], 1) << "the size column is right-aligned";
  EXPECT_EQ(Cell("Servers/beta", 2), "30");
  EXPECT_EQ(Cell("Servers/beta", 3), "server beta");
  // On the size column, alpha compares as smaller than beta.
  EXPECT_LT(Node("Servers/alpha")->Compare(Node("Servers/beta"), 2, 0), 0);

  for (int mode = 0; mode <= 3; ++mode) EXPECT_TRUE(servers->HasViewMode(mode));
  EXPECT_FALSE(servers->HasViewMode(4));
  EXPECT_EQ(servers->SetViewMode(COstrelTreeListItem::kList), 1);
  EXPECT_EQ(servers->GetViewMode(), COstrelTreeListItem::kList);
  // "view 2" comes from SetViewMode's InvalidateView(2).
  EXPECT_EQ(frontend_.Log().back(), "view 2");
}

TEST_F(Tree, PagesCarryCommandAndNavigationLinks) {
  htmlViewInfo* page = nullptr;
  ASSERT_EQ(Node("Servers")->GetHtmlViewInfo(page, COstrelTreeListItem::kNodePage), 1);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->page.find("/html/frame.htm"), std::string::npos);
  ASSERT_EQ(page->lines.size(), 3u);
  EXPECT_EQ(page->lines[0], "NodeCaption=Servers");
  EXPECT_NE(page->lines[2].find("window.external.ItemCommand(35024)"), std::string::npos);
  EXPECT_NE(page->lines[2].find("window.external.NavigateTo(\"Test Console/Archive\")"),
            std::string::npos);
}

// SetInvalid, SetListInvalid and SetRedraw only record marks. One InvokeRefresh sends all three in
// a single batch, as cells, lists and pages.
TEST_F(Tree, MarksReachTheFrontEndOnlyAtInvokeRefresh) {
  COstrelTreeListItem* alpha = Node("Servers/alpha");
  COstrelTreeListItem* servers = Node("Servers");
  size_t before = frontend_.Refreshes().size();
  alpha->SetInvalid();
  servers->SetListInvalid();
  servers->SetRedraw();
  EXPECT_EQ(frontend_.Refreshes().size(), before);
  COstrelTreeListItem::InvokeRefresh();
  ASSERT_EQ(frontend_.Refreshes().size(), before + 1);
  const OstrelChanges& changes = frontend_.Refreshes().back();
  EXPECT_TRUE(Contains(changes.cells, alpha));
  EXPECT_TRUE(Contains(changes.lists, servers));
  EXPECT_TRUE(Contains(changes.pages, servers));
  COstrelTreeListItem::InvokeRefresh();
  EXPECT_EQ(frontend_.Refreshes().size(), before + 1) << "nothing marked, nothing sent";
}

// An answer of IDNO keeps every node. An answer of IDYES deletes alpha and the extra selected
// gamma, the message counts two items, and the selection moves up to the folder.
TEST_F(Tree, DeleteAsksThenRemovesTheNodesAndMovesTheSelection) {
  ASSERT_TRUE(console_->NavigateTo("Test Console/Servers/alpha"));
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDNO));
  EXPECT_EQ(Run("Servers/alpha", kCmdDelete), 1);
  EXPECT_EQ(ListNames("Servers").size(), 3u);

  // The handle is taken before the delete, because the pointer cannot be used once the node is
  // destroyed.
  unsigned long alphaHandle = Node("Servers/alpha")->Handle();
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDYES));
  EXPECT_EQ(Run("Servers/alpha", kCmdDelete, {"Servers/gamma"}), 1);
  EXPECT_EQ(frontend_.LastMessage(), "Delete the 2 items?");
  EXPECT_EQ(ListNames("Servers"), std::vector<std::string>{"beta"});
  EXPECT_EQ(console_->Selected()->Id(), "Test Console/Servers");
  const std::vector<unsigned long>& removed = frontend_.Refreshes().back().removed;
  EXPECT_NE(std::find(removed.begin(), removed.end(), alphaHandle), removed.end());
  Settle();
  // Removal is reported during the command, but the node is destroyed only after Settle.
  EXPECT_EQ(OstrelConsole::FindHandle(alphaHandle), nullptr) << "destroyed after the command";
}

TEST_F(Tree, CommandsDisabledByInitMenuInfoAreNotRun) {
  // With nothing on the clipboard, paste is disabled and Run does not call the command, so it
  // returns 0.
  EXPECT_EQ(Run("Servers", kCmdPaste), 0) << "nothing on the clipboard";
  OstrelMenu menu = console_->Menu(Node("Servers"), "tree");
  auto paste = std::find_if(menu.begin(), menu.end(),
                            [](const OstrelMenuItem& item) { return item.command == kCmdPaste; });
  ASSERT_NE(paste, menu.end());
  EXPECT_FALSE(paste->enabled);
  EXPECT_TRUE(menu.front().enabled);
}

TEST_F(Tree, CutAndPasteMovesCopyAndPasteCopies) {
  COstrelTLItemList items;
  items.push_back(Node("Servers/alpha"));
  ASSERT_TRUE(console_->PutOnClipboard(items, kOstrelClipCopy));
  // A copy is reported for copy mode only, not for cut mode.
  EXPECT_EQ(CheckItemsOnClipboard(kOstrelClipCopy, kTestClipboardFormat, nullptr), 1);
  EXPECT_EQ(CheckItemsOnClipboard(kOstrelClipCut, kTestClipboardFormat, nullptr), 0);
  EXPECT_EQ(Run("Archive", kCmdPaste), 1);
  EXPECT_EQ(ListNames("Archive"), std::vector<std::string>{"alpha"});
  // A copy leaves the source folder unchanged.
  EXPECT_EQ(ListNames("Servers").size(), 3u);

  items.clear();
  items.push_back(Node("Servers/beta"));
  ASSERT_TRUE(console_->PutOnClipboard(items, kOstrelClipCut));
  EXPECT_EQ(Run("Archive", kCmdPaste), 1);
  Settle();
  EXPECT_EQ(ListNames("Archive"), (std::vector<std::string>{"alpha", "beta"}));
  // A cut removes the item from Servers once it is pasted.
  EXPECT_EQ(ListNames("Servers"), (std::vector<std::string>{"alpha", "gamma"}));
  EXPECT_EQ(CheckItemsOnClipboard(0, kTestClipboardFormat, nullptr), 0) << "a cut is pasted once";

  items.clear();
  items.push_back(Node("Archive"));
  EXPECT_FALSE(console_->PutOnClipboard(items, kOstrelClipCopy)) << "folders have no format";
}

TEST_F(Tree, DragAndDropMovesItemsAndRefusesImpossibleDrops) {
  COstrelTLItemList items;
  items.push_back(Node("Servers/gamma"));
  // Move is operation 2. It is refused when the target is the item's own folder, when the target
  // is an item, and when a folder is dropped onto itself.
  EXPECT_FALSE(console_->DropOn(Node("Servers"), items, 2)) << "already there";
  EXPECT_FALSE(console_->DropOn(Node("Servers/alpha"), items, 2)) << "items take no drops";
  ASSERT_TRUE(console_->DropOn(Node("Archive"), items, 2));
  Settle();
  EXPECT_EQ(ListNames("Archive"), std::vector<std::string>{"gamma"});
  EXPECT_EQ(ListNames("Servers"), (std::vector<std::string>{"alpha", "beta"}));

  COstrelTLItemList folder;
  folder.push_back(Node("Servers"));
  EXPECT_FALSE(console_->DropOn(Node("Servers"), folder, 2)) << "onto itself";
}

TEST_F(Tree, RenameGoesThroughEndEdit) {
  EXPECT_TRUE(console_->Rename(Node("Servers/alpha"), "delta"));
  EXPECT_EQ(ListNames("Servers"), (std::vector<std::string>{"delta", "beta", "gamma"}));
  // The host reports false when the node's EndEdit rejects the new name.
  EXPECT_FALSE(console_->Rename(Node("Servers/beta"), "a/b")) << "refused by the node";
  EXPECT_FALSE(console_->Rename(Node("Servers"), "x")) << "folders cannot be renamed";
}

TEST_F(Tree, OutputViewOpensBelowTheList) {
  EXPECT_EQ(Run("Servers", kCmdOutput), 1);
  ASSERT_NE(console_->OutputView(), nullptr);
  EXPECT_TRUE(console_->OutputShown());
  EXPECT_EQ(console_->OutputCaption(), "Restore files");
  EXPECT_EQ(console_->OutputView()->rows.size(), 2u);
  // Hiding the output view with 0 is logged to the front end as "output".
  COstrelTreeListItem::ShowOutputView(0);
  EXPECT_FALSE(console_->OutputShown());
  EXPECT_EQ(frontend_.Log().back(), "output");
}

TEST_F(Tree, PluginTraceIsWrittenUpToTheLevel) {
  std::string file = prefix_.path().string() + "/console/Ostrel21.trace";
  // At level 0 the trace call writes nothing. At level 4 it writes "level file(line) node-id:
  // text".
  gOstrelPluginTraceLevel = 0;
  OstrelPluginTrace(1, Node("Servers"), "node.cpp", 12, 4, "hidden");
  gOstrelPluginTraceLevel = 4;
  OstrelPluginTrace(1, Node("Servers"), "node.cpp", 12, 4, OstrelFormatString("%s %d", "shown", 4).c_str());
  // The level is a global, so it is reset here to keep it from affecting other tests.
  gOstrelPluginTraceLevel = 0;
  FILE* in = fopen(file.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char line[256] = {};
  // Only the first line is read, so it being "shown 4" means "hidden" was never written.
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  fclose(in);
  EXPECT_STREQ(line, "1 node.cpp(12) Test Console/Servers: shown 4\n");
}

TEST_F(Tree, ShellOpenShowsExistingFilesOnly) {
  std::string file = TestPluginDataFolder() + "/html/frame.htm";
  EXPECT_TRUE(OstrelShellOpen(file));
  EXPECT_EQ(frontend_.Log().back(), "document " + file);
  // A missing file is refused and not passed on to the front end.
  EXPECT_FALSE(OstrelShellOpen(file + ".missing"));
}

TEST(FormatString, FormatsTextsLongerThanAnyFixedBuffer) {
  // Builds 5000 characters, enough that a small fixed buffer could not hold the result.
  std::string long_text(5000, 'x');
  EXPECT_EQ(OstrelFormatString("%s/%d", long_text.c_str(), 7), long_text + "/7");
}

}  // namespace
