// The progress window of the object model's callback: its codes, the user's Cancel,
// and a real user export through it.
#include "peers/console/dialogs/users/dlg_progress.h"

#include <filesystem>
#include <fstream>

#include "peers/console/dialogs/users/tests/dialog_fixture.h"
#include "peers/console/host/progress.h"
#include "peers/console/objectmodel/sfc_org_node.h"

namespace qorvdlgs_test {
namespace {

// The callback is given a pointer into a local copy of the text, valid only for the duration of
// the call.
int Call(int code, std::string text = "", unsigned long value = 0) {
  return CDlgProgress::Callback(code, text.data(), value);
}

TEST(ProgressCallback, FollowsTheCodesAndAnswersTheUsersCancel) {
  DialogHost host(PluginFragment("organizations.json"));
  // Code -3 with no window open returns 0.
  EXPECT_EQ(Call(-3), 0) << "nothing to show again";
  EXPECT_EQ(Call(1, "no window yet", 5), 1);
  // Code -2 only records the title.
  EXPECT_EQ(Call(-2, "Export bob"), 1);
  EXPECT_EQ(CDlgProgress::Current(), nullptr) << "the title alone shows nothing";
  // Code 0 opens the window, with the value as its range.
  EXPECT_EQ(Call(0, "", 100), 1);
  COstrelProgressWindow* window = CDlgProgress::Current();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Title(), "Export bob");
  EXPECT_EQ(window->Range(), 100u);

  // Code 1 shows the text and adds the value to the position: 30 + 30 gives 60.
  EXPECT_EQ(Call(1, "a.txt", 30), 1);
  EXPECT_EQ(Call(1, "b.txt", 30), 1);
  EXPECT_EQ(window->Text(), "b.txt");
  EXPECT_EQ(window->Position(), 60u) << "steps add up";
  // A step far past the range is clamped, so the position stops at 100.
  EXPECT_EQ(Call(1, "c.txt", 4000000000ul), 1);
  EXPECT_EQ(window->Position(), 100u) << "held at the range";

  window->UserCancel();
  // Once the user has cancelled, a step returns 0, which tells the server to stop.
  EXPECT_EQ(Call(1, "d.txt", 1), 0) << "the server is told to stop";
  EXPECT_EQ(Call(-3), 1);
  EXPECT_EQ(Call(42), 1);
  // Code -1 closes the window; unknown codes such as 42 return 1 and change nothing.
  EXPECT_EQ(Call(-1), 1);
  EXPECT_EQ(CDlgProgress::Current(), nullptr);
  EXPECT_EQ(Call(-1), 1) << "closing twice is harmless";

  const auto& log = host.frontend.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "open progress Export bob"), log.end());
}

class ProgressE2e : public DialogTest {
 protected:
  ProgressE2e() : DialogTest("organizations.json") {}
};

// Stores user fay with one file in her data folder and exports her through the callback;
// afterwards the window must be gone, and the front end's log must show that it was opened under
// the title and then closed.
TEST_F(ProgressE2e, UserExportShowsItsFilesAndClosesTheWindow) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  auto* fay = new SFCUser(server->GetConid(), "fay", 1);
  fay->SetPassword("pw");
  ASSERT_EQ(server->GetMyOrganization()->Add(fay), 1) << SFCObject::GetLastError();
  std::filesystem::path folder = DataDir() / "Users" / "fay";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "one.txt") << "1";

  // The title is set before the export, so the window the export opens carries it.
  Call(-2, "Export fay");
  ASSERT_EQ(server->GetMyOrganization()->ExportUser("fay", "Exports\\fay", CDlgProgress::Callback),
            1)
      << SFCObject::GetLastError();
  EXPECT_EQ(CDlgProgress::Current(), nullptr);
  bool opened = false, closed = false;
  for (const std::string& line : Frontend().Log()) {
    opened = opened || line == "open progress Export fay";
    // rfind with position 0 tests for the prefix only.
    closed = closed || line.rfind("close progress", 0) == 0;
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace qorvdlgs_test
