// The backup sets folders and set nodes inside the host with the plug-in loaded,
// against a QorvServer with the sample data: new sets with a selection of each kind and
// their lines, sets moved by paste and drop (after the question), removed from a
// configuration, deleted from "All Backup Sets", and the schedule type commands.
#include "plugin/backupsets/backup_set_nodes.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/host/dialog.h"
#include "peers/console/host/host_services.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "plugin/configurations/configuration_nodes.h"
#include "plugin/schedules/schedule_nodes.h"
#include "plugin/serverlist/new_server_sheet.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/sample_server.h"

namespace plugin_test {
namespace {

using namespace qorvdlgs::config_ids;
using Script = OstrelScriptedFrontend;
// Tree paths that the host resolves from its root: the two configurations' set folders, and the
// server-wide folder that SetUp adds.
const std::string kLaptopSets = "All Configurations/Laptops/Backup Sets";
const std::string kStationSets = "All Configurations/Workstations/Backup Sets";
const std::string kAllSets = "All Backup Sets";

// One row of the new-set dialog's selection: a folder, its comma-separated entries (file names,
// types or patterns, by set kind) and whether subfolders are searched.
struct SelectionLine {
  std::string folder, entries;
  bool subfolders;
};

// Adds the configurations tree and "All Backup Sets" under the host root and opens a second
// connection, reader_, so the tests check what the server stored rather than what the console
// holds.
class BackupSetNodesTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    auto configurations = std::make_unique<CUserConfigurationEnumTI>();
    configurations->SetOwner(context.get());
    host.Root()->AddChild(std::move(configurations))->Initialize(host.Root(), "All Configurations");
    auto all = std::make_unique<CAllBackupSetEnumTI>();
    all->SetOwner(context.get());
    host.Root()->AddChild(std::move(all))->Initialize(host.Root(), kAllSets);
    // A separate logon to the same server; every StoredSets call and direct read-back goes through
    // it.
    reader_ = Connect(server_, "localhost");
    ASSERT_NE(reader_, nullptr);
  }

  // Stores set `name` in `configuration` ("" the unassigned one) through the object model.
  void StoreSet(const std::string& configuration, const std::string& name) {
    // An empty configuration name still stores the set under Laptops first; the lines below then
    // move it to the unassigned configuration through the server's all-sets collection.
    SFCUserConfiguration owner(server->GetConid(), configuration.empty() ? "Laptops" : configuration);
    ASSERT_EQ(owner.Refresh(), 1);
    auto* set = new SFCBackupSet(server->GetConid(), name, owner.GetBackupSets());
    ASSERT_EQ(owner.GetBackupSets()->Add(set), 1);
    ASSERT_EQ(set->Save(), 1) << SFCObject::GetLastError();
    if (!configuration.empty()) return;
    // Refreshed first so the collection holds the set just saved.
    SFCAllBackupSets* all = server->GetAllBackupSets();
    ASSERT_EQ(all->Refresh(), 1);
    ASSERT_EQ(all->Move(name, "Laptops", SFCUserConfigurations::GetNameOfUnassignedConfig()), 1)
        << SFCObject::GetLastError();
  }

  // A selection of the one node at `path`.
  COstrelTLItemList Items(const std::string& path) {
    COstrelTLItemList items;
    items.push_back(host.Node(path));
    return items;
  }

  // The sets a second connection reads for configuration `name`.
  std::vector<std::string> StoredSets(const std::string& name) {
    // Reads every set of the server afresh and keeps those whose parent configuration is `name`. A
    // set with no parent counts as the unassigned configuration's, so passing that name lists the
    // loose sets.
    SFCAllBackupSets* all = reader_->GetAllBackupSets();
    EXPECT_EQ(all->Refresh(), 1);
    std::vector<std::string> sets;
    for (int i = 0; i < all->GetCount(); ++i) {
      SFCUserConfiguration* owner = all->GetItemAt(i)->GetParentConfig();
      const std::string ownerName =
          owner != nullptr ? owner->GetName() : SFCUserConfigurations::GetNameOfUnassignedConfig();
      if (ownerName == name) sets.push_back(all->GetItemAt(i)->GetName());
    }
    return sets;
  }

  // Runs "new backup set" under Laptops, filling the dialog as a user does.
  void NewSet(const std::string& name, int type, const std::vector<SelectionLine>& lines,
              const std::string& excluded) {
    // The script fills the dialog that the New command opens: the name, the kind, schedule 3, each
    // selection line added in turn, the excluded list, and then OK.
    host.Frontend().Expect([=](OstrelWindow& window) {
      auto& dialog = static_cast<COstrelDialog&>(window);
      dialog.UserSetText(kCtlSetName, name);
      dialog.UserSetText(kCtlSetType, std::to_string(type));
      dialog.UserSetText(kCtlSetSchedule, "3");
      for (const SelectionLine& line : lines) {
        dialog.UserSetText(kCtlSetFolder, line.folder);
        dialog.UserSetText(kCtlSetEntries, line.entries);
        dialog.UserSetText(kCtlSetSubfolders, line.subfolders ? "1" : "0");
        dialog.UserPress(kCtlSetAdd);
      }
      dialog.UserSetText(kCtlSetExcluded, excluded);
      dialog.UserButton(IDOK);
    });
    EXPECT_EQ(host.Run(kLaptopSets, kCmdNew), 1);
    // A script still queued means the dialog never opened; the set name tags the failure.
    EXPECT_FALSE(host.Frontend().ScriptsLeft()) << name;
  }

  SFCServer* reader_ = nullptr;
};

TEST_F(BackupSetNodesTest, NewSetsWithEachKindOfSelectionShowTheirLines) {
  // Mail is kind 1, by file name: one folder with two named files, and one with no files but with
  // subfolders.
  NewSet("Mail", 1, {{"C:\\Mail", "inbox.pst, outbox.pst", false}, {"D:\\Archive", "", true}},
         "*.tmp");
  // Office is kind 0, by file type; Photos, kind 2, uses wildcards, one of them without a folder,
  // and has two excluded patterns.
  NewSet("Office", 0, {{"C:\\Users", "doc, xls", true}}, "");
  NewSet("Photos", 2, {{"C:\\Pictures", "*.jpg", true}, {"", "*.png", false}}, "*.bak, thumbs.db");
  EXPECT_EQ(host.ListColumn(kLaptopSets), (std::vector<std::string>{"Mail", "Office", "Photos"}));
  // Schedule 3, which NewSet gives all three sets, shows as Weekly in column 2; column 8 gives the
  // configuration.
  EXPECT_EQ(host.ListColumn(kLaptopSets, 2), (std::vector<std::string>(3, "Weekly")));
  EXPECT_EQ(host.ListColumn(kLaptopSets, 8), (std::vector<std::string>(3, "Laptops")));

  // By name: each folder, then its files; the excluded wildcard last.
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Mail"),
            (std::vector<std::string>{"C:\\Mail", "C:\\Mail\\inbox.pst", "C:\\Mail\\outbox.pst",
                                      "D:\\Archive", "*.tmp"}));
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Mail", 3),
            (std::vector<std::string>{"Included", "Included", "Included", "Included", "Excluded"}));
  // A by-type line is only the folder, with the types "doc, xls" as its column 2 detail.
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Office"), (std::vector<std::string>{"C:\\Users"}));
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Office", 2), (std::vector<std::string>{"doc, xls"}));
  // A wildcard with a folder is shown joined to it, one without a folder stands alone, and the
  // excluded list "*.bak, thumbs.db" splits into one line per pattern.
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Photos"),
            (std::vector<std::string>{"C:\\Pictures\\*.jpg", "*.png", "*.bak", "thumbs.db"}));

  // What another connection reads back.
  SFCUserConfiguration laptops(reader_->GetConid(), "Laptops");
  // Both the configuration and its sets collection need a Refresh before Find sees the stored
  // sets.
  ASSERT_EQ(laptops.Refresh(), 1);
  ASSERT_EQ(laptops.GetBackupSets()->Refresh(), 1);
  SFCBackupSet* mail = laptops.GetBackupSets()->Find("Mail");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->GetBackupType(), 1);
  EXPECT_EQ(mail->GetSchedule(), 3);
  SFCPathSpecs paths;
  SFCWildCards excluded;
  ASSERT_EQ(mail->GetFilesByName(paths, excluded), 1);
  // Two path specs for Mail's two folder lines: the named files sit on the first and the
  // subfolders flag on the second.
  ASSERT_EQ(paths.GetCount(), 2);
  EXPECT_EQ(paths.GetItemAt(0)->FileNames(), (std::vector<std::string>{"inbox.pst", "outbox.pst"}));
  EXPECT_EQ(paths.GetItemAt(1)->GetSearchSubfolders(), 1);
  ASSERT_EQ(excluded.GetCount(), 1);
  EXPECT_EQ(excluded.GetItemAt(0)->GetPattern(), "*.tmp");
  SFCBackupSet* office = laptops.GetBackupSets()->Find("Office");
  ASSERT_NE(office, nullptr);
  std::vector<std::string> types, otherTypes;
  SFCPathSpecs typePaths;
  // The excluded collection is reused as the last argument; only the type list is checked.
  ASSERT_EQ(office->GetFilesByType(types, otherTypes, typePaths, excluded), 1);
  EXPECT_EQ(types, (std::vector<std::string>{"doc", "xls"}));

  // A wildcard listed twice is refused by the collection before anything is stored;
  // the dialog stays open until cancelled.
  host.Frontend().Expect([](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelDialog&>(window);
    dialog.UserSetText(kCtlSetExcluded, "*.tmp, *.tmp");
    dialog.UserButton(IDOK);
    EXPECT_TRUE(dialog.IsOpen());
    dialog.UserButton(IDCANCEL);
  });
  host.Frontend().Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(host.Run(kLaptopSets + "/Mail", kCmdProperties), 1);
  // The duplicate is reported by a message box and Run still returns 1; the set keeps its single
  // excluded pattern.
  EXPECT_EQ(host.Frontend().LastMessage(), "IDS_DUPLICATE_NAME");
  EXPECT_EQ(host.ListColumn(kLaptopSets + "/Mail").back(), "*.tmp");
}

TEST_F(BackupSetNodesTest, PasteAndDropMoveSetsAfterTheQuestion) {
  // Two sets under Laptops and one moved to the unassigned configuration serve as the sources for
  // the paste and drop below.
  StoreSet("Laptops", "Mail");
  StoreSet("Laptops", "Photos");
  StoreSet("", "Loose");
  ASSERT_EQ(StoredSets(SFCUserConfigurations::GetNameOfUnassignedConfig()),
            (std::vector<std::string>{"Loose"}));

  // Cut under Laptops, pasted under Workstations: No leaves it, Yes moves it.
  COstrelTLItemList items = Items(kLaptopSets + "/Mail");
  ASSERT_NE(items.front(), nullptr);
  // The set node goes on the console clipboard, and the folder's paste reads it from there.
  ASSERT_TRUE(host.Console().PutOnClipboard(items, kOstrelClipCopy));
  // Answering No to the move question leaves Workstations empty; the same paste answered Yes moves
  // Mail on the server and in both folders' lists.
  host.Frontend().Expect(Script::AnswerMessageBox(IDNO));
  EXPECT_EQ(host.Run(kStationSets, kCmdPaste), 1);
  EXPECT_EQ(StoredSets("Workstations"), std::vector<std::string>{});
  host.Frontend().Expect(Script::AnswerMessageBox(IDYES));
  EXPECT_EQ(host.Run(kStationSets, kCmdPaste), 1);
  host.Settle();
  EXPECT_EQ(StoredSets("Workstations"), (std::vector<std::string>{"Mail"}));
  EXPECT_EQ(host.ListColumn(kStationSets), (std::vector<std::string>{"Mail"}));
  EXPECT_EQ(host.ListColumn(kLaptopSets), (std::vector<std::string>{"Photos"}));

  // Taken from "All Backup Sets": moved from the unassigned configuration.
  items = Items(kAllSets + "/Loose");
  ASSERT_NE(items.front(), nullptr);
  ASSERT_TRUE(host.Console().PutOnClipboard(items, kOstrelClipCopy));
  host.Frontend().Expect(Script::AnswerMessageBox(IDYES));
  EXPECT_EQ(host.Run(kLaptopSets, kCmdPaste), 1);
  EXPECT_EQ(StoredSets("Laptops"), (std::vector<std::string>{"Loose", "Photos"}));
  EXPECT_EQ(StoredSets(SFCUserConfigurations::GetNameOfUnassignedConfig()),
            std::vector<std::string>{});

  // Dropped from Laptops onto Workstations' folder.
  items = Items(kLaptopSets + "/Photos");
  ASSERT_NE(items.front(), nullptr);
  host.Frontend().Expect(Script::AnswerMessageBox(IDYES));
  // A drop asks the same question; Yes moves Photos, leaving Laptops with only Loose.
  EXPECT_TRUE(host.Console().DropOn(host.Node(kStationSets), items, 0));
  host.Settle();
  EXPECT_EQ(StoredSets("Workstations"), (std::vector<std::string>{"Mail", "Photos"}));
  EXPECT_EQ(host.ListColumn(kLaptopSets), (std::vector<std::string>{"Loose"}));
  EXPECT_FALSE(host.Frontend().ScriptsLeft());
}

TEST_F(BackupSetNodesTest, ScheduleTypesRemoveFromConfigurationAndDelete) {
  StoreSet("Laptops", "Mail");
  StoreSet("Laptops", "Photos");
  // Both selected: the command runs on each.
  EXPECT_EQ(host.Run(kLaptopSets + "/Mail", ScheduleTypeCommand(4), {kLaptopSets + "/Photos"}), 1);
  EXPECT_EQ(host.ListColumn(kLaptopSets, 2), (std::vector<std::string>{"Monthly", "Monthly"}));
  SFCUserConfiguration seen(reader_->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1);
  ASSERT_EQ(seen.GetBackupSets()->Refresh(), 1);
  EXPECT_EQ(seen.GetBackupSets()->Find("Photos")->GetSchedule(), 4);
  // 41104 sets type 0, and 41098 is outside the seven schedule commands.
  EXPECT_EQ(ScheduleTypeOfCommand(41104), 0);
  EXPECT_EQ(ScheduleTypeOfCommand(41098), -1);

  // Removing from a configuration does not delete the set: it moves Mail to the unassigned
  // configuration.
  EXPECT_EQ(host.Run(kLaptopSets + "/Mail", kCmdRemoveFromConfiguration), 1);
  host.Settle();
  EXPECT_EQ(StoredSets("Laptops"), (std::vector<std::string>{"Photos"}));
  EXPECT_EQ(StoredSets(SFCUserConfigurations::GetNameOfUnassignedConfig()),
            (std::vector<std::string>{"Mail"}));
  EXPECT_EQ(host.ListColumn(kLaptopSets), (std::vector<std::string>{"Photos"}));

  // Under "All Backup Sets" the delete removes it from the configuration holding it,
  // the unassigned one included.
  EXPECT_EQ(host.ListColumn(kAllSets, 8),
            (std::vector<std::string>{SFCUserConfigurations::GetNameOfUnassignedConfig(), "Laptops"}));
  // Delete on both selected sets takes each from whichever configuration holds it, so neither list
  // keeps either set.
  EXPECT_EQ(host.Run(kAllSets + "/Mail", kCmdDelete, {kAllSets + "/Photos"}), 1);
  host.Settle();
  EXPECT_EQ(StoredSets("Laptops"), std::vector<std::string>{});
  EXPECT_EQ(StoredSets(SFCUserConfigurations::GetNameOfUnassignedConfig()),
            std::vector<std::string>{});
}

TEST_F(BackupSetNodesTest, CopyToOtherServersGoesOnAfterAFailedServer) {
  StoreSet("Laptops", "Mail");
  // Two listed servers the console logs on to without asking; neither answers.
  for (const char* name : {"DEAD1", "DEAD2"}) {
    std::string stored = name;
    SaveServerEntry(stored, "1", "", ServerSaveMode::kNew);
    OstrelWriteProfileString("CALVARA_CTD", StoredPasswordKey(name), "Yes");
  }
  std::vector<std::string> messages;
  host.Frontend().Expect([&](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    COstrelPropertyPage& page = *sheet.Page(0);
    EXPECT_TRUE(page.Control(DlgCopyTargets::kCtlOption1)->visible);
    EXPECT_FALSE(page.Control(DlgCopyTargets::kCtlOption2)->visible);  // a set has one option
    EXPECT_EQ(page.Control(DlgCopyTargets::kCtlOption1)->tmpl.label,
              "Replace one of the same name on the server");
    // Rows 0 and 1 pick both saved servers.
    page.UserSelectRows(DlgCopyTargets::kCtlServers, {0, 1});
    EXPECT_FALSE(sheet.UserButton(IDOK));  // the copy ran; the window waits for Close
    messages = page.Control(DlgCopyTargets::kCtlMessages)->items;
    page.UserPress(DlgCopyTargets::kCtlClose);
  });
  EXPECT_EQ(host.Run(kAllSets + "/Mail", kCmdCopyBackupSet), 1);
  EXPECT_FALSE(host.Frontend().ScriptsLeft());
  // Two lines per server: the start line and, since neither server answers, the failure text in
  // place of the done line; DEAD2 still gets its turn after DEAD1 fails.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Copying to DEAD1 ...");
  EXPECT_FALSE(messages[1].empty());  // the failure text, then the next server
  EXPECT_NE(messages[1], "Copied to DEAD1.");
  EXPECT_EQ(messages[2], "Copying to DEAD2 ...");
  EXPECT_NE(messages[3], "Copied to DEAD2.");
}

}  // namespace
}  // namespace plugin_test
