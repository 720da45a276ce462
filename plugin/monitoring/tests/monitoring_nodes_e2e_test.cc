// The monitoring nodes in the host on the scripted front end, against a QorvServer with
// the sample data: the folder built by class name, the five-column lists, the message
// log's icons and its export from the node, the backup logs of a user. The rows and
// files themselves are the logic test's; here the nodes are tested.
#include "plugin/monitoring/monitoring_nodes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "peers/console/host/file_dialog.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/framework/folder_node.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/testsupport/sample_server.h"
#include "tests/support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using plugin_test::PluginServerFixture;

class MonitoringNodesTest : public PluginServerFixture {
 protected:
  // If the server fixture failed fatally, the folder is not built.
  void SetUp() override {
    PluginServerFixture::SetUp();
    if (HasFatalFailure()) return;
    // The node is made from its class name. The cast proves the name is registered to
    // CSMonitoringTI.
    std::unique_ptr<CPluginNode> node = CreatePluginNodeOrFolder("CSMonitoringTI");
    ASSERT_NE(dynamic_cast<CSMonitoringTI*>(node.get()), nullptr) << "not registered by name";
    node->SetName("Monitoring");
    node->SetOwner(context.get());
    // AddChild takes ownership. The raw pointer stays valid for as long as the host keeps the
    // tree.
    monitoring = static_cast<CPluginNode*>(host.Root()->AddChild(std::move(node)));
    monitoring->Initialize(host.Root(), "Monitoring");
  }

  std::vector<std::string> Column(const std::string& path, int column) {
    // An empty path means the Monitoring folder itself; otherwise it is a child below it.
    return host.ListColumn("Monitoring" + (path.empty() ? "" : "/" + path), column);
  }
  template <class T>
  T* Node(const std::string& path) {
    // Returns null when the node is missing or has another type, so tests can assert on it.
    return dynamic_cast<T*>(host.Node("Monitoring/" + path));
  }
  // Runs SQL on the server's store (the test stands in for what the server would log).
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    // Opens the server's store file directly. The busy timeout waits up to 5000 ms while the
    // server holds a lock.
    ASSERT_EQ(sqlite3_open((DataDir() / "QorvServer.db").string().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // Answers the next save dialog with `path`.
  void ChooseFile(const fs::path& path) {
    // `path` is captured by value because the handler only runs later, inside host.Run.
    host.Frontend().Expect([path](OstrelWindow& window) {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      EXPECT_EQ(dialog.FileName(), "msglog");
      dialog.UserChoose(path.string());
    });
  }
  static std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the zero bytes and the CRLF endings as they are written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      out += c;
      out += '\0';
    }
    return out;
  }

  CPluginNode* monitoring = nullptr;
  qorv::testing::TempPrefix temp_{"monitoring_nodes"};
};

TEST_F(MonitoringNodesTest, TheFolderHoldsActivitiesConnectivityAndTheMessageLogInThatOrder) {
  EXPECT_EQ(Column("", 1), (std::vector<std::string>{"Activities", "Connectivity", "Message Log"}));
  EXPECT_NE(Node<CSActivityTI>("Activities"), nullptr);
  EXPECT_NE(Node<CSConnectivityTI>("Connectivity"), nullptr);
  EXPECT_NE(Node<CMessageLogTI>("Message Log"), nullptr);
  // The lists show the report view only; their rows stay out of the tree.
  EXPECT_EQ(Node<CSActivityTI>("Activities")->HasViewMode(COstrelTreeListItem::kList), 0);
  EXPECT_EQ(Node<CMessageLogTI>("Message Log")->HasViewMode(COstrelTreeListItem::kReport), 1);
  std::string caption, image, comment;
  monitoring->GetPageData(caption, image, comment);
  EXPECT_EQ(image, "node_monitoring.gif");
  EXPECT_FALSE(comment.empty());
}

TEST_F(MonitoringNodesTest, ConnectivityShowsTheFirstFiveOfTheServersSixFields) {
  // The server's connectivity rows have six fields (the sixth is the state).
  auto* connectivity = Node<CSConnectivityTI>("Connectivity");
  ASSERT_NE(connectivity, nullptr);
  // Run returns 1 once the command is handled, and Refresh reads the rows from the server.
  ASSERT_EQ(host.Run("Monitoring/Connectivity", kCmdRefresh), 1);
  ASSERT_FALSE(connectivity->Rows().empty());
  const std::string& row = connectivity->Rows()[0];
  // Five separators mean six fields. Column 6 is empty for every row, so only five fields are
  // shown.
  EXPECT_EQ(std::count(row.begin(), row.end(), '#'), 5) << row;
  std::vector<std::string> fifth = Column("Connectivity", 5);
  ASSERT_EQ(fifth.size(), connectivity->Rows().size());
  for (const std::string& kind : fifth) {
    EXPECT_TRUE(kind == "Administration" || kind == "Notification") << kind;
  }
  EXPECT_EQ(Column("Connectivity", 6), std::vector<std::string>(fifth.size(), ""));
  EXPECT_EQ(connectivity->Child(0)->GetIcon(), IconIndex("Connect.ico"));
  std::vector<std::string> names;
  std::vector<int> widths, formats, columnIds;
  // Exactly five columns with ids 1 to 5 agree with the five fields kept per row.
  EXPECT_EQ(connectivity->ListColumns(names, widths, formats, columnIds), 5);
  EXPECT_EQ(columnIds, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MonitoringNodesTest, RowsOfThreeAndSixFieldsFillFiveColumns) {
  auto* activities = Node<CSActivityTI>("Activities");
  ASSERT_NE(activities, nullptr);
  // ShowRows builds the children from the given rows without asking the server. Each expected
  // array is indexed by column minus one.
  activities->ShowRows({"a#b#c", "1#2#3#4#5#6"});
  for (int column = 1; column <= 5; ++column) {
    const char* three[] = {"a", "b", "c", "", ""};
    const char* six[] = {"1", "2", "3", "4", "5"};
    EXPECT_EQ(Column("Activities", column),
              (std::vector<std::string>{three[column - 1], six[column - 1]}))
        << "column " << column;
  }
  // Each row shows the activity icon and stays out of the tree.
  EXPECT_EQ(activities->Child(0)->GetIcon(), IconIndex("Report.ico"));
  EXPECT_EQ(activities->Child(0)->HasTreeItems(), 0);
}

TEST_F(MonitoringNodesTest, ActivitiesAreReadAgainOnRefresh) {
  // A report is an activity of the server.
  ASSERT_EQ(host.Run("Monitoring/Activities", kCmdRefresh), 1);
  // The count is taken after a first refresh, so the insert below should add exactly one child.
  size_t before = Node<CSActivityTI>("Activities")->ChildCount();
  Sql("INSERT INTO activities(started, operation, subject, admin, status, finished)"
      " VALUES('2026-12-13 10:00:00', 'Restore', 'alice#2', 'admin', 'Completed', '')");
  ASSERT_EQ(host.Run("Monitoring/Activities", kCmdRefresh), 1);
  auto* activities = Node<CSActivityTI>("Activities");
  ASSERT_EQ(activities->ChildCount(), before + 1);
  // Newest first; a "#" in the subject makes a sixth field, which is not shown.
  EXPECT_EQ(Column("Activities", 2)[0], "Restore");
  EXPECT_EQ(Column("Activities", 3)[0], "alice");
  EXPECT_EQ(Column("Activities", 4)[0], "2");
  EXPECT_EQ(Column("Activities", 5)[0], "admin");
}

TEST_F(MonitoringNodesTest, MessagesShowTheirIconByTypeAndAType7ShowsStop) {
  Sql("INSERT INTO messagelog(type, time, source, description, extended) VALUES"
      " (1, '2026-12-13 10:00:01', 'Test', 'a warning', ''),"
      " (2, '2026-12-13 10:00:02', 'Test', 'an error', ''),"
      " (7, '2026-12-13 10:00:03', 'Test', 'type seven', 'more')");
  ASSERT_EQ(host.Run("Monitoring/Message Log", kCmdRefresh), 1);
  auto* log = Node<CMessageLogTI>("Message Log");
  ASSERT_NE(log, nullptr);
  // At least the sample data's entry plus the three inserted rows. The lambda reads the image of
  // each item's column 1 cell.
  ASSERT_GE(log->ChildCount(), 4u);
  size_t n = log->ChildCount();
  auto icon = [&](size_t i) {
    treeListViewInfo* info = nullptr;
    log->Child(i)->GetListViewInfo(info, 1, 0);
    return info->image;
  };
  EXPECT_EQ(icon(0), IconIndex("info.ico"));  // the sample data's changes
  // Type 1 shows a warning. Both type 2 and type 7 show stop.
  EXPECT_EQ(icon(n - 3), IconIndex("warning.ico"));
  EXPECT_EQ(icon(n - 2), IconIndex("stop.ico"));
  EXPECT_EQ(icon(n - 1), IconIndex("stop.ico"));
  EXPECT_EQ(IconIndex("stop.ico"), 28);
  EXPECT_EQ(Column("Message Log", 3).back(), "type seven");
  EXPECT_EQ(Column("Message Log", 4).back(), "more");
  // Items are numbered from 0 in log order.
  auto* last = dynamic_cast<CMessageLogItemDisp*>(log->Child(n - 1));
  ASSERT_NE(last, nullptr);
  // Position equals the child's index, so the last item sits at n - 1.
  EXPECT_EQ(last->GetPosition(), static_cast<int>(n - 1));
  EXPECT_EQ(last->GetMessage().type, 7);
}

TEST_F(MonitoringNodesTest, AnEmptyLogExportsOnlyTheHeader) {
  Sql("DELETE FROM messagelog");
  // After the delete, a refresh leaves the list with no items.
  ASSERT_EQ(host.Run("Monitoring/Message Log", kCmdRefresh), 1);
  EXPECT_EQ(Node<CMessageLogTI>("Message Log")->ChildCount(), 0u);
  fs::path file = temp_.path() / "empty.txt";
  ChooseFile(file);
  EXPECT_EQ(host.Run("Monitoring/Message Log", kCmdMessageLogExport), 1);
  EXPECT_EQ(ReadFile(file), Utf16("Date/Time\tSource\tDescription\tExtended Descripion\r\n"));
  // No queued answer is left, so the save dialog was really shown.
  EXPECT_EQ(host.Frontend().Unanswered(), 0);
}

TEST_F(MonitoringNodesTest, TheExportWritesTheListTextsOfColumnsOneToFour) {
  Sql("DELETE FROM messagelog");
  Sql("INSERT INTO messagelog(type, time, source, description, extended) VALUES"
      " (0, '2026-12-13 10:00:01', 'Src', 'first', 'x'),"
      " (2, '2026-12-13 10:00:02', 'Src', 'second', '')");
  // The list has not been read yet (as when Export is chosen from the tree's menu).
  ASSERT_EQ(Node<CMessageLogTI>("Message Log")->ChildCount(), 0u);
  fs::path file = temp_.path() / "two.txt";
  ChooseFile(file);
  EXPECT_EQ(host.Run("Monitoring/Message Log", kCmdMessageLogExport), 1);
  // The type column is not exported, only time, source, description and extended description.
  EXPECT_EQ(ReadFile(file), Utf16("Date/Time\tSource\tDescription\tExtended Descripion\r\n"
                                  "2026-12-13 10:00:01\tSrc\tfirst\tx\r\n"
                                  "2026-12-13 10:00:02\tSrc\tsecond\t\r\n"));
}

TEST_F(MonitoringNodesTest, ClearEmptiesTheLogAndReadsItAgain) {
  // More than one entry before clearing, so the single entry afterwards shows the clear worked.
  ASSERT_GT(Column("Message Log", 1).size(), 1u);
  EXPECT_EQ(host.Run("Monitoring/Message Log", kCmdMessageLogClear), 1);
  // The server keeps one entry saying who cleared the log.
  std::vector<std::string> descriptions = Column("Message Log", 3);
  ASSERT_EQ(descriptions.size(), 1u);
  EXPECT_NE(descriptions[0].find("Message log cleared"), std::string::npos);
}

TEST_F(MonitoringNodesTest, ConfigureOpensTheSettingsDialogOnTheServersLog) {
  // The dialog is answered with Cancel. Whether it opened is judged from the front end's log
  // containing its title.
  host.Frontend().Expect(OstrelScriptedFrontend::Dialog({}, IDCANCEL));
  EXPECT_EQ(host.Run("Monitoring/Message Log", kCmdMessageLogConfigure), 1);
  bool opened = false;
  for (const std::string& line : host.Frontend().Log()) {
    if (line.find("Message Log Settings") != std::string::npos) opened = true;
  }
  EXPECT_TRUE(opened);
}

TEST_F(MonitoringNodesTest, BackupLogsShowTheirNumbersAndThePageListsThem) {
  fs::path logs = DataDir() / "Users" / "alice" / "Logs";
  fs::create_directories(logs);
  // "log_1A2b" yields 0x1A2B. "zz" contains no hex digit, so its number is 0 and it is shown as
  // "0x0".
  std::ofstream(logs / "log_1A2b") << "line one\nline two\n";
  std::ofstream(logs / "zz") << "other\n";
  SFCUser* alice = dynamic_cast<SFCUser*>(server->GetMyOrganization()->FindNode("alice"));
  ASSERT_NE(alice, nullptr);
  std::unique_ptr<CPluginNode> made = CreatePluginNodeOrFolder("CBackupLogTI");
  auto* node = dynamic_cast<CBackupLogTI*>(made.get());
  ASSERT_NE(node, nullptr);
  // The user is attached and the owner set before Initialize reads the logs.
  node->Attach(alice);
  node->SetOwner(context.get());
  host.Root()->AddChild(std::move(made))->Initialize(host.Root(), "Backup Log");
  EXPECT_EQ(host.ListColumn("Backup Log", 1), (std::vector<std::string>{"log_1A2b", "zz"}));
  EXPECT_EQ(host.ListColumn("Backup Log", 2), (std::vector<std::string>{"0x1A2B", "0x0"}));
  auto* item = dynamic_cast<CBackupLogItemDisp*>(node->Child(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetNumber(), 0x1A2Bu);
  EXPECT_EQ(item->Lines(), (std::vector<std::string>{"line one", "line two"}));
  EXPECT_EQ(item->GetIcon(), IconIndex("Books6.ico"));
  // The page lists the user's backups (SFCUser::GetListOfBackups) in green.
  std::vector<std::string> backups;
  alice->GetListOfBackups(backups);
  std::string listed;
  // Each backup name is followed by <BR>, matching how the page is expected to list them inside
  // the green font.
  for (const std::string& backup : backups) listed += backup + "<BR>";
  std::string caption, image, comment;
  node->GetPageData(caption, image, comment);
  EXPECT_EQ(image, "node_backup_log.gif");
  EXPECT_EQ(caption, "Backup Log");
  if (!backups.empty()) {
    EXPECT_NE(comment.find("<FONT color=#008000>" + listed + "</FONT><BR><BR>"), std::string::npos)
        << comment;
  } else {
    // With no backups, the page carries no font tag at all.
    EXPECT_EQ(comment.find("<FONT"), std::string::npos) << comment;
  }
  // Deleting a backup's log takes it off the server and the list.
  EXPECT_EQ(host.Run("Backup Log/log_1A2b", 35009), 1);
  EXPECT_EQ(host.ListColumn("Backup Log", 1), (std::vector<std::string>{"zz"}));
  EXPECT_FALSE(fs::exists(logs / "log_1A2b"));
}

}  // namespace
