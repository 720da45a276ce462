// The server node in the host on the scripted front end, against a QorvServer.
#include "plugin/server/server_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "peers/console/dialogs/login/dlg_login.h"
#include "peers/console/dialogs/login/dlg_login_notice.h"
#include "peers/console/dialogs/reports/dlg_organisation_report.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/property_sheet.h"
#include "plugin/server/server_login.h"
#include "plugin/server/server_resources.h"
#include "plugin/serverlist/new_server_sheet.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/plugin_host.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace {

constexpr char kHost[] = "127.0.0.1";

// Records what the server node relays to the nodes below it.
struct Recorder : ISubscriber {
  // Accepts every relayed text by returning 1 and records it as "event:text"; events relayed
  // without a text are recorded as the bare number.
  int OnEventText(int event, const std::string& text) override {
    got.push_back(std::to_string(event) + ":" + text);
    return 1;
  }
  void OnEvent(int event) override { got.push_back(std::to_string(event)); }
  std::vector<std::string> got;
};

class ServerNodeTest : public ::testing::Test {
 protected:
  // The restricted administrator is added before the server starts; the server list entry is saved
  // before the host starts, so the host finds the entry and builds the node from it.
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string data = (prefix_.path() / "data").string();
    auto added = qorv_test::RunProcess(qorv_test::BinaryPath("QorvServer"),
                                       {"--data", data, "--add-admin", "boss", "pw", "--restricted"});
    ASSERT_EQ(added.exitCode, 0) << added.out;
    std::string error;
    ASSERT_TRUE(server_.Start(data, {}, error)) << error;
    std::string name = kHost;
    ASSERT_TRUE(SaveServerEntry(name, std::to_string(server_.port()), "the test's", ServerSaveMode::kNew));
    ASSERT_TRUE(host_.Start(error)) << error;
  }

  // Returns null when no node has the host's name or when it is not a server node.
  CServerTI* Node() { return dynamic_cast<CServerTI*>(host_.Node(kHost)); }
  // Writes the last user and the encrypted password just where the login code looks for them, so
  // the next selection logs on without a dialog.
  void Remember(const std::string& user, const std::string& password) {
    OstrelWriteProfileString(kProfileLogins, kHost, user);
    OstrelWriteProfileString(kProfileStore, StoredPasswordKey(kHost), SFCServer::Encrypt(password));
  }
  bool Select() { return host_.Console().Select(Node()); }
  std::vector<std::string> Children() { return host_.ListColumn(kHost); }
  // Runs the UI tasks until `done` or 20 s have passed.
  bool SettleUntil(const std::function<bool()>& done) {
    // There are at most 400 rounds of 50 ms, so about 20 seconds; the condition is checked before
    // each round and once more at the end.
    for (int i = 0; i < 400 && !done(); ++i) {
      host_.Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  size_t Count(const std::string& prefix) {
    size_t n = 0;
    // rfind at position 0 matches only at the start, so this counts the log lines that begin with
    // the prefix.
    for (const std::string& line : host_.Frontend().Log()) n += line.rfind(prefix, 0) == 0;
    return n;
  }

  qorv::testing::TempPrefix prefix_{"server_node"};
  qorv_test::ServerProcess server_;
  plugin_test::PluginHost host_;
};

// The children in their listed order; the restricted logon test removes index 4, "Server
// Configuration".
const std::vector<std::string> kAllChildren = {"My Organization", "All Configurations",
                                               "All Backup Sets", "Monitoring",
                                               "Server Configuration", "Tools"};

TEST_F(ServerNodeTest, TheNodeTakesItsEntryAndConnectsAtItsFirstSelection) {
  CServerTI* node = Node();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetPort(), static_cast<unsigned>(server_.port()));
  EXPECT_EQ(node->GetComment(), "the test's");
  EXPECT_FALSE(node->IsConnected());
  // Column 2 of the root's list shows the entry's port.
  EXPECT_EQ(host_.ListColumn("", 2), std::vector<std::string>{std::to_string(server_.port())});
  EXPECT_EQ(node->GetIcon(), CServerTI::kIconLocked);

  Remember("admin", "secret");
  // Selecting the node is what connects it; before this it shows the locked icon.
  ASSERT_TRUE(Select());
  ASSERT_TRUE(node->IsConnected()) << host_.Frontend().LastMessage();
  EXPECT_EQ(Count("open dialog"), 0u);  // the remembered password was enough
  EXPECT_EQ(node->GetIcon(), CServerTI::kIconConnected);
  EXPECT_EQ(node->GetLoginResult(), 1);
  EXPECT_NE(node->GetRootOrganization(), nullptr);
  EXPECT_NE(node->GetServerEnv(), nullptr);
  EXPECT_EQ(Children(), kAllChildren);
  // Every child knows its server; a part not built yet is a plain folder.
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    auto* child = dynamic_cast<CPluginNode*>(node->Child(i));
    ASSERT_NE(child, nullptr);
    // Each child's owner is this node, seen through its IServerContext interface.
    EXPECT_EQ(child->GetOwner(), static_cast<IServerContext*>(node));
  }
  EXPECT_EQ(OstrelGetProfileString(kProfileConnected, StoredPasswordKey(kHost), ""), "Yes");
}

TEST_F(ServerNodeTest, HandedOverCredentialsLogOnOnceWithoutAsking) {
  Node()->SetFirstLogin("admin", "secret");
  ASSERT_TRUE(Select());
  ASSERT_TRUE(Node()->IsConnected()) << host_.Frontend().LastMessage();
  // No dialog or message box of any kind was opened.
  EXPECT_EQ(Count("open"), 0u);
  EXPECT_EQ(OstrelGetProfileString(kProfileStore, StoredPasswordKey(kHost), ""), "");
  // They served that connection only: the next logon asks.
  ASSERT_EQ(host_.Run(kHost, kCmdDisconnect), 1);
  host_.Frontend().Expect(OstrelScriptedFrontend::Dialog({}, IDCANCEL));
  // The first selection after a disconnect does not connect; the second opens the login dialog,
  // which the script cancels.
  Select();
  Select();
  EXPECT_EQ(Count("open dialog Log On to Server"), 1u);
  EXPECT_FALSE(Node()->IsConnected());
}

TEST_F(ServerNodeTest, PagesFolderTextsAndTraceOfAConnectedNode) {
  // Trace level 4 makes the subscriber key's creation and deletion appear in the trace file; it is
  // set back to 0 before the file is read.
  gOstrelPluginTraceLevel = 4;
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  CServerTI* node = Node();
  htmlViewInfo* page = nullptr;
  ASSERT_EQ(node->GetHtmlViewInfo(page, COstrelTreeListItem::kNodePage), 1);
  EXPECT_TRUE(page->page.ends_with("/html/framehdr.htm")) << page->page;
  auto has = [&](const std::string& line) {
    return std::find(page->lines.begin(), page->lines.end(), line) != page->lines.end();
  };
  EXPECT_TRUE(has("NodeCaption=127.0.0.1"));
  EXPECT_TRUE(has("NodeImage=<img border=0 alt=\"\" src=\"graphics\\hrwclient.gif\" width=102 height=84>"));
  EXPECT_NE(node->GetFolderText("All Backup Sets"), "");
  EXPECT_NE(node->GetFolderText("Message Log"), "");
  EXPECT_EQ(node->GetFolderText("Tools"), "");
  EXPECT_EQ(host_.Run(kHost, kCmdExploreFromHere), 1);
  // Explore from here navigates to the node's own id.
  EXPECT_EQ(host_.Frontend().Navigations().back(), node->Id());
  ASSERT_EQ(host_.Run(kHost, kCmdDisconnect), 1);
  gOstrelPluginTraceLevel = 0;
  std::ifstream trace(prefix_.path() / "console" / "Ostrel21.trace");
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  size_t created = text.find("Creating subscriberkey");
  ASSERT_NE(created, std::string::npos) << text;
  // The deletion is searched for only after the creation's position, so the order of the two is
  // checked as well.
  EXPECT_NE(text.find("Deleting subscriberkey", created), std::string::npos) << text;
}

TEST_F(ServerNodeTest, OneSelectionPassesAfterADisconnect) {
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  ASSERT_TRUE(Node()->IsConnected());
  ASSERT_EQ(host_.Run(kHost, kCmdDisconnect), 1);
  CServerTI* node = Node();
  EXPECT_FALSE(node->IsConnected());
  // A disconnect drops the children and the server and clears the connected mark.
  EXPECT_EQ(node->ChildCount(), 0u);
  EXPECT_EQ(node->GetServer(), nullptr);
  EXPECT_EQ(OstrelGetProfileString(kProfileConnected, StoredPasswordKey(kHost), ""), "");

  ASSERT_TRUE(Select());
  // This mirrors the login test above: the first selection after the disconnect passes without
  // connecting.
  EXPECT_FALSE(node->IsConnected());  // the selection right after a disconnect
  ASSERT_TRUE(Select());
  EXPECT_TRUE(node->IsConnected());   // the next one connects again
  EXPECT_EQ(Children(), kAllChildren);
}

TEST_F(ServerNodeTest, ARestrictedLogonHasNoServerConfiguration) {
  Remember("boss", "pw");
  // The restricted notice appears during the logon; the script ticks its box and presses OK.
  host_.Frontend().Expect(
      OstrelScriptedFrontend::Dialog({{CDlgLoginNotice::kCtlDoNotShow, "1"}}, IDOK));
  ASSERT_TRUE(Select());
  CServerTI* node = Node();
  ASSERT_TRUE(node->IsConnected()) << host_.Frontend().LastMessage();
  EXPECT_EQ(node->GetLoginResult(), 2);
  std::vector<std::string> expected = kAllChildren;
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(Children(), expected);
  EXPECT_EQ(Count("open dialog Restricted Administrator"), 1u);
}

TEST_F(ServerNodeTest, AFailedLogonLeavesTheNodeDisconnectedAndForgetsThePassword) {
  // The remembered password is wrong, so the logon fails with one message box and the stored
  // password is cleared.
  Remember("admin", "wrong");
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  ASSERT_TRUE(Select());
  CServerTI* node = Node();
  EXPECT_FALSE(node->IsConnected());
  EXPECT_EQ(node->GetServer(), nullptr);
  EXPECT_EQ(node->ChildCount(), 0u);
  EXPECT_EQ(OstrelGetProfileString(kProfileStore, StoredPasswordKey(kHost), ""), "");
}

TEST_F(ServerNodeTest, EventsAreRelayedWhileIdleAndQueuedWhileOneIsCurrent) {
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  CServerTI* node = Node();
  ASSERT_TRUE(node->IsConnected());
  Recorder recorder;
  // The recorder subscribes to the server environment to see what the node relays.
  std::string key = node->GetServerEnv()->Subscribe(&recorder);

  // While idle, the event is relayed at once and becomes the current one.
  EXPECT_EQ(node->OnEventText(23, "carol"), 1);  // idle: relayed, and now current
  EXPECT_EQ(recorder.got, std::vector<std::string>{"23:carol"});
  for (int event : {22, 23, 24, 25, 1, 21, 0, 2}) {
    // While one is current, each event is queued; 1 is still returned for each.
    EXPECT_EQ(node->OnEventText(event, "n" + std::to_string(event)), 1) << event;
  }
  // Event 1 is already pending, so 0 is returned and the caller is left to offer it again.
  EXPECT_EQ(node->OnEventText(1, "again"), 0);  // its flag is up: offered again later
  host_.Settle();  // each Refresh takes one, and asks for the next
  // Each refresh takes one pending event and asks for the next, so nine entries in total mean the
  // queue ran dry; the order is the one the state test checks, and only 1 and 22 to 25 keep their
  // text.
  ASSERT_TRUE(SettleUntil([&] { return recorder.got.size() == 9; }));
  EXPECT_EQ(recorder.got, (std::vector<std::string>{"23:carol", "2", "0", "21", "1:n1", "25:n25",
                                                    "24:n24", "23:n23", "22:n22"}));
  host_.Settle();
  EXPECT_EQ(node->OnEventText(1, "later"), 1);  // idle again
  EXPECT_EQ(recorder.got.back(), "1:later");
  // The subscription is removed before the recorder goes out of scope.
  node->GetServerEnv()->UnSubscribe(key);
}

TEST_F(ServerNodeTest, ALostConnectionIsReportedAtTheNextRefreshAndDisconnects) {
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  ASSERT_TRUE(Node()->IsConnected());
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  // The message box for the lost connection is scripted before the server is stopped, so it is
  // answered when it opens.
  server_.Stop();  // the notifier sees the server go: event 19
  ASSERT_TRUE(SettleUntil([&] { return !Node()->IsConnected(); }));
  EXPECT_EQ(host_.Frontend().LastMessage(),
            "The connection to the server 127.0.0.1 was lost. Its folders are closed; select the server "
            "again to log on.");
  EXPECT_EQ(Node()->ChildCount(), 0u);
}

TEST_F(ServerNodeTest, ReportsAreMadeAndOpenedAndAServerFailureIsShown) {
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  ASSERT_TRUE(Node()->IsConnected());
  host_.Frontend().Expect(OstrelScriptedFrontend::Dialog({}, IDOK));
  // Each report's command is kCmdFirstReport plus the report kind's value.
  ASSERT_EQ(host_.Run(kHost, kCmdFirstReport + static_cast<int>(ReportKind::kOrganization)), 1);
  std::string document;
  for (const std::string& line : host_.Frontend().Log()) {
    // The last "document " line wins; substr(9) skips that nine-character prefix and leaves the
    // path.
    if (line.rfind("document ", 0) == 0) document = line.substr(9);
  }
  ASSERT_FALSE(document.empty()) << host_.Frontend().LastMessage();
  std::ifstream in(document);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<type>organization</type>"), std::string::npos) << text;
  EXPECT_EQ(Count("open dialog Report Options"), 1u);

  // A report without options (hardware) is made and opened at once.
  ASSERT_EQ(host_.Run(kHost, kCmdFirstReport + static_cast<int>(ReportKind::kHardware)), 1);
  ASSERT_EQ(Count("document "), 2u) << host_.Frontend().LastMessage();
  for (const std::string& line : host_.Frontend().Log()) {
    if (line.rfind("document ", 0) == 0) document = line.substr(9);
  }
  std::ifstream hardware(document);
  text.assign((std::istreambuf_iterator<char>(hardware)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<type>hardware</type>"), std::string::npos) << text;
  // The hardware report opened no options dialog, so the count is still 1.
  EXPECT_EQ(Count("open dialog Report Options"), 1u);

  // A report the server cannot write (its report folder is a file now) ends in its
  // error, and opens nothing.
  std::filesystem::path reports = prefix_.path() / "data" / "tmp";
  std::filesystem::remove_all(reports);
  // A plain file now stands where the report folder was, so the server cannot create its report
  // file.
  std::ofstream(reports) << "in the way";
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  ASSERT_EQ(host_.Run(kHost, kCmdFirstReport + static_cast<int>(ReportKind::kAnalyzer)), 1);
  EXPECT_NE(host_.Frontend().LastMessage().find("Cannot create the report file"),
            std::string::npos)
      << host_.Frontend().LastMessage();
  // The failed report opened no document, so the count stays at 2.
  EXPECT_EQ(Count("document "), 2u);
}

TEST_F(ServerNodeTest, EditingTheEntryPutsANewNodeInItsPlace) {
  Remember("admin", "secret");
  ASSERT_TRUE(Select());
  CServerTI* before = Node();
  ASSERT_TRUE(before->IsConnected());
  bool nameEnabled = true;
  host_.Frontend().Expect([&](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    COstrelPropertyPage* page = sheet.Page(0);
    nameEnabled = page->Control(DlgNewServer::kCtlName)->enabled;
    page->UserSetText(DlgNewServer::kCtlComment, "edited");
    sheet.UserButton(IDOK);
  });
  ASSERT_EQ(host_.Run(kHost, kCmdEditServer), 1);
  // Settling lets the node made from the edited entry take the place of the old one.
  host_.Settle();
  EXPECT_FALSE(nameEnabled);  // an entry keeps its server name
  ASSERT_EQ(ReadServerList().size(), 1u);
  EXPECT_EQ(ReadServerList()[0].comment, "edited");
  // The node is looked up again, since the one from before the edit has been replaced.
  CServerTI* after = Node();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetComment(), "edited");
  EXPECT_EQ(after->GetPort(), static_cast<unsigned>(server_.port()));
  EXPECT_FALSE(after->IsConnected());  // the new node logs on when it is selected
  EXPECT_EQ(host_.Root()->ChildCount(), 1u);
}

TEST_F(ServerNodeTest, RemovingTheEntryTakesTheNodeAndItsPasswordAway) {
  Remember("admin", "secret");
  // Answering No keeps the entry.
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDNO));
  ASSERT_EQ(host_.Run(kHost, kCmdRemoveServer), 1);
  EXPECT_EQ(ReadServerList().size(), 1u);

  ASSERT_TRUE(Select());
  ASSERT_TRUE(Node()->IsConnected());
  host_.Frontend().Expect(OstrelScriptedFrontend::AnswerMessageBox(IDYES));
  ASSERT_EQ(host_.Run(kHost, kCmdRemoveServer), 1);
  // Settling lets the node be destroyed; the connected mark and the stored password go with the
  // entry.
  host_.Settle();  // the node is destroyed: it is no longer connected
  EXPECT_EQ(OstrelGetProfileString(kProfileConnected, StoredPasswordKey(kHost), ""), "");
  EXPECT_TRUE(ReadServerList().empty());
  EXPECT_EQ(host_.Root()->ChildCount(), 0u);
  EXPECT_EQ(OstrelGetProfileString(kProfileStore, StoredPasswordKey(kHost), ""), "");
}

}  // namespace
