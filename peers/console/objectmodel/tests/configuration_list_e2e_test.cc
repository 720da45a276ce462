// The configurations and backup sets of a server as a whole, and the file selection of
// a backup set, against a QorvServer process: what one connection stores, a second
// one reads.
#include <gtest/gtest.h>

#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace harrow_test {
namespace {

// SetUp connects under two host names to the same server, so each test can store through first_
// and read through second_.
class ConfigurationListTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    first_ = Connect(server_, "127.0.0.1");
    second_ = Connect(server_, "localhost");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both pointers
    // without checking them.
    ASSERT_TRUE(first_ && second_);
  }

  // A stored configuration `name` with the sets `sets`.
  std::unique_ptr<SFCUserConfiguration> Make(const std::string& name,
                                             const std::vector<std::string>& sets) {
    auto config = std::make_unique<SFCUserConfiguration>(first_->GetConid(), name);
    EXPECT_EQ(config->Refresh(), 1) << SFCObject::GetLastError();
    EXPECT_EQ(config->Save(), 1) << SFCObject::GetLastError();
    // Sets are added and saved one by one with no schedule set, so each keeps the values a new set
    // starts with.
    for (const std::string& set : sets) {
      auto* item = new SFCBackupSet(first_->GetConid(), set, config->GetBackupSets());
      EXPECT_EQ(config->GetBackupSets()->Add(item), 1);
      EXPECT_EQ(item->Save(), 1) << SFCObject::GetLastError();
    }
    return config;
  }

  // The names come back in the list's own order, which the tests below expect to be the
  // configuration names sorted.
  static std::vector<std::string> Names(SFCUserConfigurations& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetItemAt(i)->GetName());
    return names;
  }

  SFCServer* first_ = nullptr;
  SFCServer* second_ = nullptr;
};

TEST_F(ConfigurationListTest, ListsConfigurationsWithoutTheUnassignedOneAndDeletes) {
  Make("Laptops", {"Mail"});
  Make("Desktops", {});
  SFCUserConfigurations* seen = second_->GetUserConfigurations();
  ASSERT_EQ(seen->Refresh(), 1) << SFCObject::GetLastError();
  // "Laptops" was made before "Desktops" yet is listed after it, so the list is sorted by name,
  // with "Default" among the rest.
  EXPECT_EQ(Names(*seen), (std::vector<std::string>{"Default", "Desktops", "Laptops"}));
  // This is index 2 of the sorted list, the "Laptops" entry. It is held past that configuration's
  // deletion.
  SFCUserConfiguration* laptops = seen->GetItemAt(2);

  // The default, the unassigned configuration and an unknown one are refused.
  EXPECT_EQ(seen->Delete("Default"), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "The configuration Default is the default configuration");
  // The name given for the unassigned configuration is refused too, and so is "Servers", which was
  // never made.
  EXPECT_EQ(seen->Delete(SFCUserConfigurations::GetNameOfUnassignedConfig()), 0);
  EXPECT_EQ(seen->Delete("Servers"), 0);

  ASSERT_EQ(seen->Delete("Laptops"), 1) << SFCObject::GetLastError();
  EXPECT_EQ(laptops->GetName(), "Laptops");  // still valid for a node that holds it
  // Delete also takes the entry out of seen's own list, with no Refresh needed; the other
  // connection sees the same only after its Refresh.
  EXPECT_EQ(Names(*seen), (std::vector<std::string>{"Default", "Desktops"}));
  SFCUserConfigurations* other = first_->GetUserConfigurations();
  ASSERT_EQ(other->Refresh(), 1);
  EXPECT_EQ(Names(*other), (std::vector<std::string>{"Default", "Desktops"}));

  // The default can be the unassigned configuration ("no default").
  ASSERT_EQ(other->SetDefault(SFCUserConfigurations::GetNameOfUnassignedConfig()), 1)
      << SFCObject::GetLastError();
  // The unassigned configuration is accepted as a default and is read back by name.
  EXPECT_EQ(other->GetDefault(), SFCUserConfigurations::GetNameOfUnassignedConfig());
}

TEST_F(ConfigurationListTest, DefaultConfigurationIsDeletedOnlyOnceAnotherIsDefault) {
  Make("Laptops", {});
  ASSERT_EQ(first_->GetUserConfigurations()->SetDefault("Laptops"), 1);
  // A configuration that is the default is refused for deletion. It can be deleted once "Default"
  // takes that role back.
  EXPECT_EQ(first_->GetUserConfigurations()->Delete("Laptops"), 0);
  ASSERT_EQ(first_->GetUserConfigurations()->SetDefault("Default"), 1);
  ASSERT_EQ(first_->GetUserConfigurations()->Delete("Laptops"), 1) << SFCObject::GetLastError();
}

TEST_F(ConfigurationListTest, AllBackupSetsListsEveryConfigurationsSetsAndTheUnassigned) {
  Make("Laptops", {"Mail", "Photos"});
  Make("Desktops", {"Office"});
  SFCAllBackupSets* all = first_->GetAllBackupSets();
  // The set is moved out of Laptops into the unassigned configuration, so the whole-server list
  // must show it with no owner.
  ASSERT_EQ(all->Move("Photos", "Laptops", SFCUserConfigurations::GetNameOfUnassignedConfig()), 1)
      << SFCObject::GetLastError();

  SFCAllBackupSets* seen = second_->GetAllBackupSets();
  ASSERT_EQ(seen->Refresh(), 1) << SFCObject::GetLastError();
  std::vector<std::string> lines;
  for (int i = 0; i < seen->GetCount(); ++i) {
    SFCBackupSet* set = seen->GetItemAt(i);
    SFCUserConfiguration* owner = set->GetParentConfig();
    // A set in the unassigned configuration has a null parent and is shown as "-".
    lines.push_back((owner != nullptr ? owner->GetName() : "-") + "/" + set->GetName());
  }
  // The unassigned set comes first; the others follow in configuration-name order: Desktops before
  // Laptops.
  EXPECT_EQ(lines, (std::vector<std::string>{"-/Photos", "Desktops/Office", "Laptops/Mail"}));
  SFCBackupSet* photos = seen->GetItemAt(0);

  // A set moved away keeps its object; a second refresh shows it where it went.
  ASSERT_EQ(all->Move("Photos", SFCUserConfigurations::GetNameOfUnassignedConfig(), "Desktops"), 1);
  ASSERT_EQ(seen->Refresh(), 1);
  EXPECT_EQ(photos->GetName(), "Photos");
  EXPECT_EQ(seen->GetCount(), 3);
  // Item 0 now has Desktops as its parent; the list still has three sets, since only the owner
  // changed.
  EXPECT_EQ(seen->GetItemAt(0)->GetParentConfig()->GetName(), "Desktops");
}

TEST_F(ConfigurationListTest, FileSelectionOfEachKindIsStoredAndReadBack) {
  auto laptops = Make("Laptops", {"ByName", "ByType", "ByWildcard"});
  SFCBackupSets* sets = laptops->GetBackupSets();

  SFCPathSpecs paths;
  // The second argument is what GetSearchSubfolders reads back: 1 here, 0 for the "D:\\Work" path
  // below.
  auto* docs = new SFCPathSpec("C:\\Docs", 1);
  docs->AddFileName("a.doc");
  docs->AddFileName("b.doc");
  ASSERT_EQ(paths.Add(docs), 1);
  SFCWildCards excluded;
  // An accepted raw pointer is taken by the list. The refused wildcards further down are held by
  // unique_ptr because a refused Add leaves them with the caller.
  ASSERT_EQ(excluded.Add(new SFCWildCard("Temp files", "C:\\", "*.tmp", "", 1)), 1);
  SFCBackupSet* byName = sets->Find("ByName");
  ASSERT_EQ(byName->SetBackupType(1), 1);
  ASSERT_EQ(byName->SetFilesByName(paths, excluded), 1);
  ASSERT_EQ(byName->Save(), 1) << SFCObject::GetLastError();

  SFCPathSpecs typePaths;
  ASSERT_EQ(typePaths.Add(new SFCPathSpec("D:\\Work", 0)), 1);
  SFCBackupSet* byType = sets->Find("ByType");
  // The type selection takes the included extensions, the excluded extensions, the paths and the
  // excluded wildcards; the last is left empty here.
  ASSERT_EQ(byType->SetFilesByType({"doc", "xls"}, {"bak"}, typePaths, SFCWildCards()), 1);
  ASSERT_EQ(byType->Save(), 1) << SFCObject::GetLastError();

  SFCWildCards included;
  ASSERT_EQ(included.Add(new SFCWildCard("Pictures", "", "*.jpg", "My Pictures", 1)), 1);
  // The wildcard lists refuse a blank and a duplicate name.
  auto blank = std::make_unique<SFCWildCard>(" ", "", "*.x", "", 0);
  // A name of just a blank counts as blank and is refused with "IDS_BLANK_NAME".
  EXPECT_EQ(included.Add(blank.get()), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BLANK_NAME");
  auto twice = std::make_unique<SFCWildCard>("Pictures", "", "*.png", "", 0);
  // The name "Pictures" is refused as a duplicate even though the pattern differs, so names alone
  // must be unique in the list.
  EXPECT_EQ(included.Add(twice.get()), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_DUPLICATE_NAME");
  EXPECT_EQ(SFCObject::GetLastErrorSource(), "SFCCollection::Add");
  SFCBackupSet* byWildcard = sets->Find("ByWildcard");
  ASSERT_EQ(byWildcard->SetBackupType(2), 1);
  ASSERT_EQ(byWildcard->SetFilesByWildCard(included, excluded), 1);
  ASSERT_EQ(byWildcard->Save(), 1) << SFCObject::GetLastError();

  SFCUserConfiguration seen(second_->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1);
  ASSERT_EQ(seen.GetBackupSets()->Refresh(), 1) << SFCObject::GetLastError();

  SFCBackupSet* name = seen.GetBackupSets()->Find("ByName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetBackupType(), 1);
  SFCPathSpecs readPaths;
  SFCWildCards readExcluded;
  ASSERT_EQ(name->GetFilesByName(readPaths, readExcluded), 1) << SFCObject::GetLastError();
  ASSERT_EQ(readPaths.GetCount(), 1);
  SFCPathSpec* read = readPaths.GetItemAt(0);
  EXPECT_EQ(read->GetPath(), "C:\\Docs");
  EXPECT_EQ(read->GetSearchSubfolders(), 1);
  std::vector<std::string> files;
  std::string file;
  // The file names are walked from the start of the path's list until GetNextFileName gives false.
  read->SetListStart();
  while (read->GetNextFileName(file)) files.push_back(file);
  EXPECT_EQ(files, (std::vector<std::string>{"a.doc", "b.doc"}));
  ASSERT_EQ(readExcluded.GetCount(), 1);
  EXPECT_EQ(readExcluded.GetItemAt(0)->GetPattern(), "*.tmp");
  EXPECT_EQ(readExcluded.GetItemAt(0)->GetFlag(), 1);

  std::vector<std::string> types, others;
  // readExcluded still holds the one wildcard read from ByName. The ByType read leaves it empty,
  // so each read replaces the lists it is given rather than adding to them.
  SFCPathSpecs readTypePaths;
  ASSERT_EQ(seen.GetBackupSets()->Find("ByType")->GetFilesByType(types, others, readTypePaths,
                                                                 readExcluded),
            1);
  EXPECT_EQ(types, (std::vector<std::string>{"doc", "xls"}));
  EXPECT_EQ(others, (std::vector<std::string>{"bak"}));
  ASSERT_EQ(readTypePaths.GetCount(), 1);
  EXPECT_EQ(readTypePaths.GetItemAt(0)->GetPath(), "D:\\Work");
  EXPECT_EQ(readTypePaths.GetItemAt(0)->GetSearchSubfolders(), 0);
  EXPECT_EQ(readExcluded.GetCount(), 0);

  SFCWildCards readIncluded;
  SFCBackupSet* wild = seen.GetBackupSets()->Find("ByWildcard");
  ASSERT_EQ(wild->GetFilesByWildCard(readIncluded, readExcluded), 1);
  ASSERT_EQ(readIncluded.GetCount(), 1);
  EXPECT_EQ(readIncluded.GetItemAt(0)->GetSpecialFolder(), "My Pictures");
  EXPECT_EQ(readExcluded.GetCount(), 1);

  // Values changed without touching the selection keep it; DeleteData empties it.
  ASSERT_EQ(wild->SetSchedule(4), 1);
  // Clearing the got-data flag before Save goes with a change to the schedule only, and the stored
  // wildcard selection survives it, as the check of readIncluded below shows.
  wild->SetGotData(0);
  ASSERT_EQ(wild->Save(), 1);
  ASSERT_EQ(name->DeleteData(), 1);
  ASSERT_EQ(name->Save(), 1) << SFCObject::GetLastError();
  // byWildcard and byName are the first connection's objects and still hold their own selections.
  // Clearing the flag makes the next getter show what the second connection stored: the wildcard
  // selection kept, the by-name selection emptied by DeleteData.
  byWildcard->SetGotData(0);
  ASSERT_EQ(byWildcard->GetFilesByWildCard(readIncluded, readExcluded), 1);
  EXPECT_EQ(readIncluded.GetCount(), 1);
  byName->SetGotData(0);
  ASSERT_EQ(byName->GetFilesByName(readPaths, readExcluded), 1);
  EXPECT_EQ(readPaths.GetCount(), 0);
  EXPECT_EQ(readExcluded.GetCount(), 0);
}

TEST_F(ConfigurationListTest, RenamingASetWithItsSelectionRefusesAnExistingName) {
  auto laptops = Make("Laptops", {"Mail", "Photos"});
  SFCBackupSet* mail = laptops->GetBackupSets()->Find("Mail");
  // DeleteData comes before the rename, so this Save sends the new name together with an emptied
  // selection.
  ASSERT_EQ(mail->DeleteData(), 1);
  mail->SetName("Photos");
  // The rename to "Photos", an existing set, is refused with a text that names the set and its
  // configuration. The later rename to "Letters" succeeds and still leaves two sets.
  EXPECT_EQ(mail->Save(), 0);
  EXPECT_EQ(SFCObject::GetLastError(),
            "The backup set Photos already exists in the configuration Laptops");
  mail->SetName("Letters");
  ASSERT_EQ(mail->Save(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(laptops->GetBackupSets()->Refresh(), 1);
  EXPECT_EQ(laptops->GetBackupSets()->GetCount(), 2);
  EXPECT_NE(laptops->GetBackupSets()->Find("Letters"), nullptr);
}

}  // namespace
}  // namespace harrow_test
