// The File menu's "Import server list...": the host's own item, the file dialog, the
// import into the user's server list, the message box and the root read again.
#include "peers/console/host/server_list_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/tests/host_fixture.h"
#include "platform/file_util.h"
#include "platform/registry.h"

namespace {

using platform::RegRoot;
using Script = OstrelScriptedFrontend;

// The user's server list key under the current user's root. The refused-file test shows that an
// import may write only below it.
constexpr const char* kListKey = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers";

class ImportServerList : public HostFixture {
 protected:
  // Returns the bare name, which ChooseFile then looks up in the test's folder.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(prefix_.path() / name, std::ios::binary) << text;
    return name;
  }
  // The next file dialog chooses `name` in the test's folder.
  void ChooseFile(const std::string& name) {
    std::string folder = prefix_.path().string();
    // Queued on the scripted front end and run when the next window opens. That window must be an
    // open dialog whose first filter is *.reg.
    frontend_.Expect([folder, name](OstrelWindow& window) {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      EXPECT_TRUE(dialog.IsOpenDialog());
      EXPECT_EQ(dialog.Filters().at(0).pattern, "*.reg");
      dialog.UserOpenFolder(folder);
      dialog.UserChoose(name);
    });
  }
  int Import() {
    COstrelTLItemList selection;
    selection.push_back(console_->Root());
    // Runs the import with only the root selected and returns the command's result.
    return console_->RunCommand(selection, kOstrelCommandImportServerList);
  }
  std::string Value(const std::string& subkey, const char* name) {
    std::string text;
    // The read status is ignored, so a missing value reads as empty.
    platform::RegGetString(RegRoot::kCurrentUser, std::string(kListKey) + "\\" + subkey, name, text);
    return text;
  }
  bool RootListRefreshed() {
    // Looks for the root's handle among the changed lists of every refresh the front end received.
    for (const OstrelChanges& changes : frontend_.Refreshes()) {
      for (unsigned long handle : changes.lists) {
        if (handle == console_->Root()->Handle()) return true;
      }
    }
    return false;
  }
};

// Server1 in the file names backup7, which is new. Server2 names kept, which matches the KEPT
// entry that the adding test stores beforehand, regardless of case.
const std::string kFile =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1]\n"
    "\"Server\"=\"backup7\"\n\"Port\"=\"1900\"\n\"Comment\"=\"\"\n\n"
    "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server2]\n"
    "\"Server\"=\"kept\"\n\"Port\"=\"1900\"\n\"Comment\"=\"\"\n\n";

TEST_F(ImportServerList, TheFileMenuOffersItWhateverTheNodeEnables) {
  // The test plug-in has no File menu and enables only its refresh command.
  OstrelMenu menu = console_->Menu(console_->Root(), "app");
  // The root's application menu has File first, holding only the import item, and Action after it.
  // The item is enabled even though the plug-in itself enables only refresh.
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "&File");
  ASSERT_EQ(menu[0].items.size(), 1u);
  EXPECT_EQ(menu[0].items[0].command, kOstrelCommandImportServerList);
  EXPECT_EQ(menu[0].items[0].text, "Import server list...");
  EXPECT_TRUE(menu[0].items[0].enabled);
  EXPECT_EQ(menu[1].text, "&Action");
  // The tree's context menu must not carry the item.
  for (const OstrelMenuItem& item : console_->Menu(console_->Root(), "tree")) {
    EXPECT_NE(item.command, kOstrelCommandImportServerList) << "the application menu only";
  }

  // A plug-in's own File menu gets the item after a separator.
  OstrelMenu own(1);
  own[0].text = "&File";
  own[0].items.resize(1);
  own[0].items[0].command = 1;
  own[0].items[0].text = "E&xit";
  // When a File menu already exists, the item is appended after a separator (command 0) instead of
  // a second File menu being added.
  OstrelAddImportMenuItem(own);
  ASSERT_EQ(own.size(), 1u);
  ASSERT_EQ(own[0].items.size(), 3u);
  EXPECT_EQ(own[0].items[1].command, 0);
  EXPECT_EQ(own[0].items[2].command, kOstrelCommandImportServerList);
}

TEST_F(ImportServerList, AddsTheNewServersAndRefreshesTheRoot) {
  // Server1 is occupied beforehand, so the new server must take the next free name, Server2, and
  // the duplicate check is exercised.
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, std::string(kListKey) + "\\Server1",
                                   "Server", "KEPT"),
            0);
  ChooseFile(Write("servers.reg", kFile));
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  EXPECT_EQ(Import(), 1);
  EXPECT_FALSE(frontend_.ScriptsLeft());
  // Host names are shown and stored in upper case, and only the one new server is counted.
  EXPECT_EQ(frontend_.LastMessage(),
            "Added BACKUP7 (port 1900) as Server2.\n"
            "KEPT is in the server list already; its entry is left as it is.\n"
            "1 server added to the server list from " +
                (prefix_.path() / "servers.reg").string() + ".");
  EXPECT_EQ(Value("Server1", "Server"), "KEPT");
  EXPECT_EQ(Value("Server2", "Server"), "BACKUP7");
  EXPECT_EQ(Value("Server2", "Port"), "1900");
  // Exactly the pre-existing entry plus the one added.
  EXPECT_EQ(platform::RegSubKeys(RegRoot::kCurrentUser, kListKey).size(), 2u);
  // The root was refreshed and its list marked changed for the front end.
  EXPECT_TRUE(RootListRefreshed());
}

TEST_F(ImportServerList, ARefusedFileChangesNothingAndSaysWhy) {
  // Valid server entries followed by a section outside the server list key: the whole file must be
  // refused.
  ChooseFile(Write("crafted.reg", kFile + "[HKEY_CURRENT_USER\\Software\\Quintaris\\Ostrel2.1\\Plugins\\Evil]\n"
                                          "\"PluginDLL\"=\"/tmp/evil.so\"\n"));
  frontend_.Expect(Script::AnswerMessageBox(IDOK));
  std::string before;
  // The whole current-user hive file is compared before and after, so not even the valid entries
  // may have been written.
  platform::ReadWholeFile(platform::HivePath(RegRoot::kCurrentUser), before);
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(frontend_.LastMessage().find(
                "was refused: it writes [HKEY_CURRENT_USER\\Software\\Quintaris\\Ostrel2.1\\Plugins\\Evil], "
                "which is not part of the console's server list; nothing was imported."),
            std::string::npos)
      << frontend_.LastMessage();
  std::string after;
  platform::ReadWholeFile(platform::HivePath(RegRoot::kCurrentUser), after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(RootListRefreshed());

  // Cancelling the dialog does nothing at all.
  frontend_.Expect([](OstrelWindow& window) { window.UserClose(); });
  EXPECT_EQ(Import(), 1);
  EXPECT_FALSE(frontend_.ScriptsLeft());
  // Nothing was written under the list key in either attempt.
  EXPECT_TRUE(platform::RegSubKeys(RegRoot::kCurrentUser, kListKey).empty());
}

}  // namespace
