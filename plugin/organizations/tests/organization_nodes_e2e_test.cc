// The organization and user nodes in the host with the plug-in loaded, on the scripted
// front end, against a QorvServer with the sample data: children and columns, new and
// renamed nodes, delete, moves, configurations, the server's events and a user's backup
// logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/dialogs/users/user_dialog_ids.h"
#include "peers/console/envs/ui_dispatcher.h"
#include "peers/console/host/console.h"
#include "peers/console/host/dialog.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/output_view.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/framework/folder_node.h"
#include "plugin/monitoring/monitoring_nodes.h"
#include "plugin/organizations/org_commands.h"
#include "plugin/organizations/organization_node.h"
#include "plugin/organizations/restore_view.h"
#include "plugin/organizations/user_node.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/sample_server.h"
#include "transport/nqrpc.h"

namespace {

using namespace qorvplugin;
using Script = OstrelScriptedFrontend;

// Server events reach the nodes as the server node relays them: through the host's
// queue, then NotifySubscribers.
class HostQueue : public IUiDispatcher {
 public:
  // Hands the task to the host's UI poster; returns false when the host has none, so the caller
  // learns the task was not queued.
  bool Post(std::function<void()> task) override {
    OstrelUiPoster* poster = OstrelGetUiPoster();
    return poster && poster->Post(std::move(task));
  }
};

// Passes every event of the server subscription on to the environment's subscribers, so the
// organization nodes hear about changes made through other connections.
class Relay : public ISubscriber {
 public:
  explicit Relay(CServerEnv* env) : env_(env) {}
  void OnEvent(int event) override { env_->NotifySubscribers(event); }
  int OnEventText(int event, const std::string& text) override {
    // An event without text goes out through the overload that takes no text.
    if (text.empty()) env_->NotifySubscribers(event);
    else env_->NotifySubscribers(event, text);
    return 1;
  }

 private:
  CServerEnv* env_;
};

class OrganizationNodes : public plugin_test::PluginServerFixture {
 protected:
  void SetUp() override {
    // Static so it outlives every test; installed only when no dispatcher is set yet, so one set
    // elsewhere is kept.
    static HostQueue queue;
    if (!GetUiDispatcher()) SetUiDispatcher(&queue);
    // The previous test's connection leaves the transport when its notifier thread has
    // ended, a moment after the connection object went: a new connection to the same
    // host text before that finds the old one closing.
    for (int i = 0; i < 500 && nqrGetNrOfMadeConnections() > 0; ++i) {
      // Up to 500 rounds of 10 ms, five seconds in all, after which the setup goes on regardless.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PluginServerFixture::SetUp();
    // A fatal failure in the base setup leaves nothing to build the tree on.
    if (HasFatalFailure()) return;
    // A server node of the test's own, with "My Organization" below it.
    auto server = std::make_unique<CPluginFolderNode>();
    server->SetName("SRV");
    CPluginFolderNode* serverNode = server.get();
    // The host's tree gets a fresh root for each test, and the context learns which node is the
    // server node before the organization is added below it.
    host.Console().SetRoot(std::move(server));
    context->SetServerNode(serverNode);
    auto top = std::make_unique<CSOrganizationTI>();
    top->SetName("My Organization");
    top->SetOwner(context.get());
    serverNode->AddChild(std::move(top));
    relay_ = std::make_unique<Relay>(env.get());
    // The returned key is kept so TearDown can end this subscription.
    relayKey_ = env->SubscribeServer(relay_.get());
  }
  void TearDown() override {
    // Unsubscribes only while env exists, and does so before the base teardown.
    if (env) env->UnSubscribeServer(relayKey_);
    PluginServerFixture::TearDown();
  }

  COstrelTreeListItem* Node(const std::string& path) {
    COstrelTreeListItem* node = host.Node(path);
    // EXPECT rather than ASSERT, so the test goes on and the caller gets nullptr to check.
    EXPECT_NE(node, nullptr) << path;
    return node;
  }
  // Column 1 holds the names.
  std::vector<std::string> Names(const std::string& path) { return host.ListColumn(path, 1); }
  COstrelTLItemList Items(std::initializer_list<const char*> paths) {
    COstrelTLItemList items;
    for (const char* path : paths) items.push_back(Node(path));
    return items;
  }
  // What a second connection reads of the node `name`.
  SFCOrgNode* Seen(const std::string& name) {
    // The second connection is made once and reused. Its organization is refreshed on each call,
    // so the result is what the server holds now rather than what the tree shows.
    if (second_ == nullptr) second_ = Connect(server_, "localhost");
    EXPECT_EQ(second_->GetMyOrganization()->Refresh(), 1);
    return second_->GetMyOrganization()->FindNode(name);
  }
  // Runs the UI queue until `done` or thirty seconds: an event waits behind the remote
  // calls of the UI thread on the same connection, which a loaded machine slows.
  template <class Done>
  bool WaitFor(Done done) {
    // 3000 rounds of 10 ms give the thirty seconds. Each round, Settle runs the queued UI work,
    // and done is asked once more after the loop to give the result.
    for (int i = 0; i < 3000 && !done(); ++i) {
      host.Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  // Backup logs in the user's data folder, as the user's backups leave them.
  void WriteBackupLogs(const std::string& user) {
    const std::filesystem::path logs = DataDir() / "Users" / user / "Logs";
    std::filesystem::create_directories(logs);
    // Two log files, one holding two lines, give the log folder and its first entry something to
    // list.
    std::ofstream(logs / "log_1A2b") << "Backup started\nBackup finished\n";
    std::ofstream(logs / "zz") << "other\n";
  }

  std::unique_ptr<Relay> relay_;
  std::string relayKey_;
  SFCServer* second_ = nullptr;
};

// The sample data puts carol, Engineering and Sales under My Organization; the expected order
// shows that the sort ignores case.
TEST_F(OrganizationNodes, ChildrenAreSortedWithElevenUserColumnsAndIcons) {
  EXPECT_EQ(Names("My Organization"),
            (std::vector<std::string>{"carol", "Engineering", "Sales"}));
  EXPECT_EQ(Names("My Organization/Sales"), std::vector<std::string>{"alice"});
  std::vector<std::string> captions;
  std::vector<int> widths, formats, ids;
  EXPECT_EQ(Node("My Organization")->ListColumns(captions, widths, formats, ids), 11);
  EXPECT_EQ(captions[6], "Last Login");
  // Column 6 shows the configuration and column 2 the lock state; the front row is carol.
  EXPECT_EQ(host.ListColumn("My Organization", 6).front(), "Default") << "carol's configuration";
  EXPECT_EQ(host.ListColumn("My Organization", 2).front(), "No");
  auto* carol = dynamic_cast<CSUserTI*>(Node("My Organization/carol"));
  ASSERT_NE(carol, nullptr);
  EXPECT_EQ(carol->GetIcon(), 22) << "Unit_user.ico";
  // A change on the server alone leaves the icon as it was; only Reread shows the lock icon, 23.
  ASSERT_EQ(carol->GetUser()->SetActive(0), 1);
  EXPECT_EQ(carol->GetIcon(), 22) << "the row is read once";
  carol->Reread();
  EXPECT_EQ(carol->GetIcon(), 23) << "Lockup.ico";
  EXPECT_EQ(Node("My Organization/Sales")->GetIcon(), 1) << "genericfolder.ico";
  // The top organization can be neither renamed in place nor dragged.
  EXPECT_EQ(Node("My Organization")->CanEdit(), 0);
  EXPECT_EQ(Node("My Organization")->CanDrag(), 0);
}

// A large organization's rows take their users' values from one read of them all
// (more than a few users are new to the list): each row shows its own user's.
TEST_F(OrganizationNodes, ALargeOrganizationsRowsShowTheirUsersValues) {
  if (second_ == nullptr) second_ = Connect(server_, "localhost");
  SFCOrganization* root = second_->GetMyOrganization();
  ASSERT_EQ(root->Refresh(), 1);
  auto* big = new SFCOrganization(second_->GetConid(), "Big");
  ASSERT_EQ(root->Add(big), 1) << SFCObject::GetLastError();
  std::vector<std::string> names, locked;
  // Creates user21 down to user10 through the second connection, inserting at the front so that
  // names ends in ascending order. The values 10, 5 and 0 of i lock user20, user15 and user10.
  for (int i = 11; i >= 0; --i) {
    std::string name = "user" + std::to_string(10 + i);
    auto* user = new SFCUser(second_->GetConid(), name, 1);
    user->SetPassword("pw");
    ASSERT_EQ(big->Add(user), 1) << SFCObject::GetLastError();
    if (i % 5 == 0) ASSERT_EQ(user->SetActive(0), 1);
    names.insert(names.begin(), name);
    locked.insert(locked.begin(), i % 5 == 0 ? "Yes" : "No");
  }
  // Big is listed for the first time here, so all twelve users are new to the list at once.
  EXPECT_EQ(Names("My Organization/Big"), names);
  EXPECT_EQ(host.ListColumn("My Organization/Big", 2), locked);
  EXPECT_EQ(host.ListColumn("My Organization/Big", 6), std::vector<std::string>(12, "Default"));
  // user15 is locked and user16 is not.
  EXPECT_EQ(Node("My Organization/Big/user15")->GetIcon(), 23) << "Lockup.ico";
  EXPECT_EQ(Node("My Organization/Big/user16")->GetIcon(), 22) << "Unit_user.ico";
}

TEST_F(OrganizationNodes, NewOrganizationAndUserComeInSorted) {
  // A scripted answer is queued before the command that opens the dialog: it fills the name field
  // and presses OK.
  host.Frontend().Expect(Script::Dialog({{qorvdlgs::kOrgName, "Accounts"}}, IDOK));
  EXPECT_EQ(host.Run("My Organization", kCmdNew), 1);
  host.Frontend().Expect(Script::Dialog(
      {{qorvdlgs::kUserName, "dave"}, {qorvdlgs::kUserPassword, "pw"}, {qorvdlgs::kUserConfirm, "pw"}},
      IDOK));
  EXPECT_EQ(host.Run("My Organization/Sales", kCmdNewUser), 1);
  // Accounts comes before carol, so the new node is sorted in.
  EXPECT_EQ(Names("My Organization"),
            (std::vector<std::string>{"Accounts", "carol", "Engineering", "Sales"}));
  EXPECT_EQ(Names("My Organization/Sales"), (std::vector<std::string>{"alice", "dave"}));
  // Seen checks the server through the second connection, not the tree.
  ASSERT_NE(Seen("dave"), nullptr);
  EXPECT_EQ(Seen("dave")->GetParent()->GetName(), "Sales");
}

TEST_F(OrganizationNodes, RenameInPlaceAndARejectedRenameKeepsTheCaption) {
  // Sales renamed to East moves between carol and Engineering.
  EXPECT_TRUE(host.Console().Rename(Node("My Organization/Sales"), "East"));
  EXPECT_EQ(Names("My Organization"), (std::vector<std::string>{"carol", "East", "Engineering"}))
      << "the list is read again in order";
  ASSERT_NE(Seen("East"), nullptr);

  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  // Engineering is already taken, so the rename fails with a message box naming it, and East stays
  // in the tree.
  EXPECT_FALSE(host.Console().Rename(Node("My Organization/East"), "Engineering"));
  EXPECT_NE(host.Frontend().LastMessage().find("Engineering"), std::string::npos)
      << host.Frontend().LastMessage();
  EXPECT_NE(host.Node("My Organization/East"), nullptr);

  EXPECT_TRUE(host.Console().Rename(Node("My Organization/East/alice"), "alicia"));
  EXPECT_NE(Seen("alicia"), nullptr);
}

TEST_F(OrganizationNodes, DeletingANonEmptyOrganizationAsksFirst) {
  host.Frontend().Expect(Script::AnswerMessageBox(IDCANCEL));
  // Run returns 1 even when the question is cancelled; the server still holds Sales.
  EXPECT_EQ(host.Run("My Organization/Sales", kCmdDelete), 1);
  EXPECT_NE(Seen("Sales"), nullptr) << "cancelled";
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(host.Run("My Organization/Sales", kCmdDelete), 1);
  // Settle lets the queued tree updates run before the names are read.
  host.Settle();
  EXPECT_EQ(Seen("Sales"), nullptr);
  EXPECT_EQ(Seen("alice"), nullptr);
  EXPECT_EQ(Names("My Organization"), (std::vector<std::string>{"carol", "Engineering"}));

  // Several selected: each goes; an empty organization goes without a question.
  host.Frontend().Expect(Script::Dialog({{qorvdlgs::kOrgName, "Empty"}}, IDOK));
  ASSERT_EQ(host.Run("My Organization", kCmdNew), 1);
  // Empty is run with carol as a second selected item. No question is scripted, and Unanswered
  // being 0 shows every queued answer was used.
  EXPECT_EQ(host.Run("My Organization/Empty", kCmdDelete, {"My Organization/carol"}), 1);
  host.Settle();
  EXPECT_EQ(Names("My Organization"), std::vector<std::string>{"Engineering"});
  EXPECT_EQ(host.Frontend().Unanswered(), 0);
}

TEST_F(OrganizationNodes, DropMovesAUserAndRefusesADescendantOrATakenName) {
  COstrelTLItemList alice = Items({"My Organization/Sales/alice"});
  // alice moves from Sales to Engineering, both in the tree and on the server.
  EXPECT_TRUE(host.Console().DropOn(Node("My Organization/Engineering"), alice, 2));
  EXPECT_EQ(Names("My Organization/Engineering"), (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(Names("My Organization/Sales"), std::vector<std::string>{});
  EXPECT_EQ(Seen("alice")->GetParent()->GetName(), "Engineering");

  // Sales into a child of its own: refused.
  host.Frontend().Expect(Script::Dialog({{qorvdlgs::kOrgName, "Team"}}, IDOK));
  ASSERT_EQ(host.Run("My Organization/Sales", kCmdNew), 1);
  COstrelTLItemList sales = Items({"My Organization/Sales"});
  // Team, created just above, is a child of Sales, so dropping Sales on it is refused.
  EXPECT_FALSE(host.Console().DropOn(Node("My Organization/Sales/Team"), sales, 2));
  // A user where a node of that name is: refused.
  host.Frontend().Expect(Script::Dialog({{qorvdlgs::kOrgName, "bob"}}, IDOK));
  ASSERT_EQ(host.Run("My Organization/Sales", kCmdNew), 1);
  COstrelTLItemList bob = Items({"My Organization/Engineering/bob"});
  // An organization named bob now sits in Sales, so the user bob cannot move there.
  EXPECT_FALSE(host.Console().DropOn(Node("My Organization/Sales"), bob, 2));
  // After both refusals, Team is still in Sales.
  EXPECT_EQ(Seen("Team")->GetParent()->GetName(), "Sales");

  // Cut and paste moves as a drop does.
  COstrelTLItemList carol = Items({"My Organization/carol"});
  // A cut followed by the paste command on Team moves carol as a drop would.
  ASSERT_TRUE(host.Console().PutOnClipboard(carol, kOstrelClipCut));
  EXPECT_EQ(host.Run("My Organization/Sales/Team", kCmdPaste), 1);
  EXPECT_EQ(Seen("carol")->GetParent()->GetName(), "Team");
}

// An organization CAROL sits next to the user carol; the count ignores case and finds one row.
TEST_F(OrganizationNodes, AnOrganizationAndAUserOfOneNameShowOnce) {
  host.Frontend().Expect(Script::Dialog({{qorvdlgs::kOrgName, "CAROL"}}, IDOK));
  ASSERT_EQ(host.Run("My Organization", kCmdNew), 1);
  ASSERT_NE(Seen("CAROL"), nullptr);
  std::vector<std::string> names = Names("My Organization");
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return strcasecmp(n.c_str(), "carol") == 0; }),
            1);
}

TEST_F(OrganizationNodes, ChangesOfAnotherConnectionAppearWithoutAReload) {
  ASSERT_EQ(Names("My Organization/Sales"), std::vector<std::string>{"alice"});
  // A separate connection makes the changes, and they reach this tree only through the relayed
  // events, so each check waits with WaitFor.
  SFCServer* other = Connect(server_, "localhost");
  ASSERT_NE(other, nullptr);
  SFCOrganization* sales = dynamic_cast<SFCOrganization*>(other->GetMyOrganization()->FindNode("Sales"));
  ASSERT_NE(sales, nullptr);
  auto* erin = new SFCUser(other->GetConid(), "erin", 1);
  ASSERT_EQ(sales->Add(erin), 1) << SFCObject::GetLastError();
  EXPECT_TRUE(WaitFor([&] { return Names("My Organization/Sales").size() == 2; }));
  EXPECT_EQ(Names("My Organization/Sales"), (std::vector<std::string>{"alice", "erin"}));

  ASSERT_EQ(erin->SetName("erika", 0), 1);
  EXPECT_TRUE(WaitFor([&] { return Names("My Organization/Sales").back() == "erika"; }));

  ASSERT_EQ(erin->Delete(), 1);
  EXPECT_TRUE(WaitFor([&] { return Names("My Organization/Sales").size() == 1; }));
  auto* alice = dynamic_cast<SFCUser*>(sales->FindNode("alice"));
  ASSERT_NE(alice, nullptr);
  // A configuration set elsewhere shows up in column 6 of alice's row.
  ASSERT_EQ(alice->SetConfig("Laptops"), 1);
  EXPECT_TRUE(WaitFor([&] { return host.ListColumn("My Organization/Sales", 6).back() == "Laptops"; }))
      << "a user changed elsewhere is read again (auto-update)";
}

TEST_F(OrganizationNodes, TheRestoreViewListsTickedFilesAndRestoresThemOnTheServer) {
  // alice's backed-up files, as a backup left them in her data folder.
  const std::filesystem::path data = DataDir() / "Users" / "alice";
  // Written straight into the server's data folder: two files in Documents and one in Pictures.
  std::filesystem::create_directories(data / "Documents");
  std::filesystem::create_directories(data / "Pictures");
  std::ofstream(data / "Documents" / "report.txt") << "quarterly figures";
  std::ofstream(data / "Documents" / "notes.txt") << "notes";
  std::ofstream(data / "Pictures" / "cat.jpg") << "meow";

  auto* alice = dynamic_cast<CSUserTI*>(Node("My Organization/Sales/alice"));
  ASSERT_NE(alice, nullptr);
  // The handler does nothing, which leaves the non-modal view open.
  host.Frontend().Expect([](OstrelWindow&) {});  // the view stays open
  EXPECT_EQ(host.Run("My Organization/Sales/alice", kCmdRestoreView), 1);
  CUserRestoreView* view = CUserRestoreView::Existing();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsOpen());
  EXPECT_FALSE(view->IsModal());
  EXPECT_EQ(view->Bound(), alice);
  OstrelControl* tree = view->Control(CUserRestoreView::kFileTree);
  ASSERT_NE(tree, nullptr);
  // Two top folders, Documents first; Documents holds notes.txt and then report.txt.
  ASSERT_EQ(tree->tree.size(), 2u);
  EXPECT_EQ(tree->tree[0].text, "Documents");
  ASSERT_EQ(tree->tree[0].children.size(), 2u);
  EXPECT_EQ(tree->tree[0].children[1].text, "report.txt");
  EXPECT_EQ(tree->tree[1].text, "Pictures");

  // The page shows the two buttons; the output view opens empty.
  std::string caption, image, comment;
  // While the view is bound, the user's page shows the restore caption and two buttons, and the
  // output view starts with two columns and no rows.
  alice->GetPageData(caption, image, comment);
  EXPECT_EQ(caption, "Test Restore User");
  EXPECT_NE(comment.find("ItemCommand(22119)"), std::string::npos) << comment;
  EXPECT_NE(comment.find("value='Cancel  ' OnClick='window.external.ItemCommand(22120)'"),
            std::string::npos);
  COstrelOutputView* output = host.Console().OutputView();
  ASSERT_NE(output, nullptr);
  ASSERT_EQ(output->columns.size(), 2u);
  EXPECT_EQ(output->columns[0].caption, "Last modified");
  EXPECT_EQ(output->columns[0].width, 120);
  EXPECT_EQ(output->columns[1].caption, "Revision Date");
  EXPECT_EQ(output->columns[1].width, 500);
  EXPECT_TRUE(output->rows.empty());

  // A ticked file, then a ticked folder with everything in it.
  ASSERT_TRUE(view->UserCheckTreeEntry(CUserRestoreView::kFileTree, {0, 1}, true));
  ASSERT_EQ(output->rows.size(), 1u);
  EXPECT_EQ(output->rows[0][1], "Documents\\report.txt");
  EXPECT_EQ(output->rows[0][0].size(), 19u) << output->rows[0][0] << ": the revision's date and time";
  // Ticking Pictures ({1}) ticks cat.jpg along with it, so a second row appears.
  ASSERT_TRUE(view->UserCheckTreeEntry(CUserRestoreView::kFileTree, {1}, true));
  EXPECT_TRUE(tree->tree[1].children[0].checked) << "the folder takes its files along";
  ASSERT_EQ(output->rows.size(), 2u);
  EXPECT_EQ(output->rows[1][1], "Pictures\\cat.jpg");

  // Restore: the progress window, then the message that says where the files went.
  host.Frontend().Expect([](OstrelWindow&) {});
  host.Frontend().Expect([](OstrelWindow&) {});
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(host.Run("My Organization/Sales/alice", kCmdRestoreRun), 1);
  EXPECT_NE(host.Frontend().LastMessage().find("2 files were restored"), std::string::npos)
      << host.Frontend().LastMessage();
  std::vector<std::string> restored;
  // Every regular file under DataDir()/Restore is gathered by name, however deep it lies; sorting
  // makes the comparison independent of directory order.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DataDir() / "Restore")) {
    if (entry.is_regular_file()) restored.push_back(entry.path().filename().string());
  }
  std::sort(restored.begin(), restored.end());
  EXPECT_EQ(restored, (std::vector<std::string>{"cat.jpg", "report.txt"}));
  std::ifstream copy;
  // The restored report.txt must hold the original text.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DataDir() / "Restore")) {
    if (entry.path().filename() == "report.txt") copy.open(entry.path());
  }
  std::string text;
  std::getline(copy, text);
  EXPECT_EQ(text, "quarterly figures");
  // A successful restore unbinds: the view closes, the output view goes, and the page shows the
  // user's name again.
  EXPECT_FALSE(view->IsOpen()) << "a finished restore closes the view";
  EXPECT_EQ(host.Console().OutputView(), nullptr);
  alice->GetPageData(caption, image, comment);
  EXPECT_EQ(caption, "alice");

  // Cancel on the page closes a view opened again.
  host.Frontend().Expect([](OstrelWindow&) {});
  // The same command opens the view again, and the cancel command then closes it.
  EXPECT_EQ(host.Run("My Organization/Sales/alice", kCmdRestoreView), 1);
  EXPECT_TRUE(view->IsOpen());
  EXPECT_EQ(host.Run("My Organization/Sales/alice", kCmdRestoreCancel), 1);
  EXPECT_FALSE(view->IsOpen());
  EXPECT_EQ(host.Console().OutputView(), nullptr);
}

TEST_F(OrganizationNodes, AUserMovesToAnotherListedServerWhichGrantsItAfterTheLogon) {
  qorv_test::ServerProcess other;
  StartServer(other, "data2", {"--bind", "127.0.0.2"});
  std::string name = "127.0.0.2";
  // The target server is saved in the list under its address, so the move dialog offers it.
  ASSERT_TRUE(SaveServerEntry(name, std::to_string(other.port()), "the target", ServerSaveMode::kNew));
  // The move dialog: the target chosen by its name; then the target's logon (the
  // console kept no password for it); then the progress window.
  host.Frontend().Expect([](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    const std::vector<std::string>& servers = dialog.Control(kCtlMoveTarget)->items;
    for (size_t i = 0; i < servers.size(); ++i) {
      // rfind(..., 0) == 0 is a prefix test: the item whose text starts with the target address is
      // chosen by writing its index into the control.
      if (servers[i].rfind("127.0.0.2", 0) == 0) dialog.UserSetText(kCtlMoveTarget, std::to_string(i));
    }
    dialog.UserButton(IDOK);
  });
  host.Frontend().Expect(Script::Dialog({{CDlgLogin::kCtlUser, "admin"}, {CDlgLogin::kCtlPassword, "secret"}}, IDOK));
  host.Frontend().Expect([](OstrelWindow&) {});
  EXPECT_EQ(host.Run("My Organization/Sales/alice", kCmdMoveToServer), 1);
  // An empty last message means no error box was shown.
  EXPECT_EQ(host.Frontend().LastMessage(), "") << "no error";
  SFCServer* there = Connect(other, "127.0.0.2");
  ASSERT_NE(there, nullptr);
  ASSERT_EQ(there->GetMyOrganization()->Refresh(), 1);
  EXPECT_NE(there->GetMyOrganization()->FindNode("alice"), nullptr) << "the user is there";
  auto* alice = dynamic_cast<CSUserTI*>(Node("My Organization/Sales/alice"));
  ASSERT_NE(alice, nullptr);
  // The source server keeps alice, marked as moved.
  EXPECT_EQ(alice->GetUser()->GetMoved(), 1) << "and stays here, marked moved";

  // A wrong password there: the server's text, nothing moved.
  host.Frontend().Expect([](OstrelWindow& window) { static_cast<COstrelDialog&>(window).UserButton(IDOK); });
  // The move dialog just gets OK. The logon with a wrong password is refused, an error box
  // follows, and bob is not on the target.
  host.Frontend().Expect(Script::Dialog({{CDlgLogin::kCtlUser, "admin"}, {CDlgLogin::kCtlPassword, "wrong"}}, IDOK));
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(host.Run("My Organization/Engineering/bob", kCmdMoveToServer), 1);
  EXPECT_NE(host.Frontend().LastMessage(), "");
  ASSERT_EQ(there->GetMyOrganization()->Refresh(), 1);
  EXPECT_EQ(there->GetMyOrganization()->FindNode("bob"), nullptr);
}

TEST_F(OrganizationNodes, AnOrganizationsReportNamesItsUsersAndOpens) {
  EXPECT_EQ(host.Run("My Organization/Sales", kCmdOrgConfigurationReport), 1);
  std::string document;
  for (const std::string& line : host.Frontend().Log()) {
    // The frontend logs each opened document as "document <path>"; dropping the nine characters of
    // that prefix leaves the path.
    if (line.rfind("document ", 0) == 0) document = line.substr(9);
  }
  ASSERT_FALSE(document.empty()) << host.Frontend().LastMessage();
  std::ifstream in(document);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find("alice"), std::string::npos) << xml.substr(0, 400);
  // carol sits directly under My Organization, not in Sales, so she is absent from the report.
  EXPECT_EQ(xml.find("carol"), std::string::npos) << "only the organization's users";
}

TEST_F(OrganizationNodes, OnlyAnOpenedUserGetsOneBackupLogFolderWithItsBackups) {
  WriteBackupLogs("alice");
  // Listing users reads none of their children, and users stay out of the tree.
  ASSERT_EQ(Names("My Organization/Sales"), std::vector<std::string>{"alice"});
  ASSERT_EQ(Names("My Organization").front(), "carol");
  // Listing the users reads none of their children: the users have none yet, are marked to ask for
  // them later and show no tree items.
  for (const char* path : {"My Organization/carol", "My Organization/Sales/alice"}) {
    COstrelTreeListItem* user = Node(path);
    EXPECT_EQ(user->ChildCount(), 0u) << path;
    EXPECT_NE(user->GetState() & COstrelTreeListItem::kChildrenWanted, 0u) << path;
    EXPECT_EQ(user->HasTreeItems(), 0) << path;
  }

  // Opened (its list read), the user has one folder, however often it is asked.
  auto* alice = dynamic_cast<CSUserTI*>(Node("My Organization/Sales/alice"));
  ASSERT_NE(alice, nullptr);
  // Reading alice's children gives one Backup Log folder, and BackupLogs returns that same child.
  EXPECT_EQ(Names("My Organization/Sales/alice"), std::vector<std::string>{"Backup Log"});
  EXPECT_EQ(alice->BackupLogs(), alice->Child(0));
  std::vector<std::string> captions;
  std::vector<int> widths, formats, ids;
  // A user's own list has the single Name column.
  EXPECT_EQ(alice->ListColumns(captions, widths, formats, ids), 1) << "not the users' columns";
  EXPECT_EQ(captions, std::vector<std::string>{"Name"});
  // Reading the children again still gives only one folder.
  EXPECT_EQ(Names("My Organization/Sales/alice"), std::vector<std::string>{"Backup Log"});
  auto* folder = dynamic_cast<CBackupLogTI*>(alice->Child(0));
  ASSERT_NE(folder, nullptr);
  // The folder has the context as its owner and, unlike the user, shows in the tree.
  EXPECT_EQ(folder->GetOwner(), context.get());
  EXPECT_EQ(folder->HasTreeItems(), 1);
  const std::string logs = "My Organization/Sales/alice/Backup Log";
  // Both log files are listed, log_1A2b first.
  EXPECT_EQ(Names(logs), (std::vector<std::string>{"log_1A2b", "zz"}));
  EXPECT_EQ(host.ListColumn(logs, 2), (std::vector<std::string>{"0x1A2B", "0x0"}));
  auto* backup = dynamic_cast<CBackupLogItemDisp*>(folder->Child(0));
  ASSERT_NE(backup, nullptr);
  // A log item's lines are the file's lines, and the item shows no tree items.
  EXPECT_EQ(backup->Lines(), (std::vector<std::string>{"Backup started", "Backup finished"}));
  EXPECT_EQ(backup->HasTreeItems(), 0);
  EXPECT_EQ(Node("My Organization/carol")->ChildCount(), 0u) << "the other user is untouched";

  // Renamed (the server moves her folder along), the user keeps her logs.
  ASSERT_TRUE(host.Console().Rename(alice, "alicia"));
  // After the rename, the log folder under the new name refreshes without an error and still lists
  // both logs.
  EXPECT_EQ(host.Run("My Organization/Sales/alicia/Backup Log", kCmdRefresh), 1);
  EXPECT_EQ(Names("My Organization/Sales/alicia/Backup Log"),
            (std::vector<std::string>{"log_1A2b", "zz"}));
  EXPECT_EQ(host.Frontend().LastMessage(), "") << "no error";
}

TEST_F(OrganizationNodes, TheBackupLogsCommandSelectsTheUsersBackupLog) {
  WriteBackupLogs("bob");
  const std::string bob = "My Organization/Engineering/bob";
  auto* user = dynamic_cast<CSUserTI*>(Node(bob));
  ASSERT_NE(user, nullptr);
  // A link of the user's page and an item of its menu.
  std::string caption, image, comment;
  user->GetPageData(caption, image, comment);
  // The user's page has a link with the logs title that calls ItemCommand(22123), and the tree
  // menu offers the command enabled.
  EXPECT_NE(comment.find("title='The logs of the user&#39;s backups' "
                         "onclick='window.external.ItemCommand(22123)'"),
            std::string::npos)
      << comment;
  bool offered = false;
  for (const OstrelMenuItem& item : host.Console().Menu(user, "tree")) {
    if (item.command == kCmdGoToBackupLogs) offered = item.enabled;
  }
  EXPECT_TRUE(offered);

  // Running the command selects the Backup Log folder, a child of the user.
  EXPECT_EQ(host.Run(bob, kCmdGoToBackupLogs), 1);
  COstrelTreeListItem* selected = host.Console().Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Id(), user->Id() + "/Backup Log");
  EXPECT_EQ(selected->GetParent(), user);
  EXPECT_EQ(Names(bob + "/Backup Log"), (std::vector<std::string>{"log_1A2b", "zz"}));
  // Again: the same folder, not a second one.
  EXPECT_EQ(host.Run(bob, kCmdGoToBackupLogs), 1);
  // A second run selects the same folder and adds no second child.
  EXPECT_EQ(host.Console().Selected(), selected);
  EXPECT_EQ(user->ChildCount(), 1u);
}

}  // namespace
