// Configurations and backup sets against QorvServer processes: what one connection
// stores, a second one (or a second server) reads.
#include <gtest/gtest.h>

#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace harrow_test {
namespace {

// Each test connects through the fixture's Connect helper. It relies on a configuration being
// stored before its backup sets are added and saved.
class ConfigurationTest : public ServerFixture {
 protected:
  // A stored configuration `name` with the sets `sets` (schedule type = index + 1).
  std::unique_ptr<SFCUserConfiguration> MakeConfiguration(SFCServer* server, const std::string& name,
                                                          const std::vector<std::string>& sets) {
    // Refresh fills a not yet stored configuration with the default's values, and Save stores it,
    // so the sets below have a stored configuration to belong to.
    auto config = std::make_unique<SFCUserConfiguration>(server->GetConid(), name);
    EXPECT_EQ(config->Refresh(), 1) << SFCObject::GetLastError();
    EXPECT_EQ(config->Save(), 1) << SFCObject::GetLastError();
    for (size_t i = 0; i < sets.size(); ++i) {
      auto* set = new SFCBackupSet(server->GetConid(), sets[i], config->GetBackupSets());
      // Set i gets schedule i % 7, so the second set ("Mail" in the listing test) reads back
      // schedule 1.
      EXPECT_EQ(set->SetSchedule(static_cast<int>(i % 7)), 1);
      EXPECT_EQ(config->GetBackupSets()->Add(set), 1);
      EXPECT_EQ(set->Save(), 1) << SFCObject::GetLastError();
    }
    return config;
  }

  // The set names come back in the order the list holds them after its last Refresh or Add.
  static std::vector<std::string> SetNames(SFCUserConfiguration& config) {
    std::vector<std::string> names;
    SFCBackupSets* sets = config.GetBackupSets();
    for (int i = 0; i < sets->GetCount(); ++i) names.push_back(sets->GetItemAt(i)->GetName());
    return names;
  }
};

TEST_F(ConfigurationTest, ValuesStoredByOneConnectionAreReadByAnother) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);

  SFCUserConfiguration laptops(first->GetConid(), "Laptops");
  // The later getters on the second connection show what this connection stored, checked against
  // these values.
  ASSERT_EQ(laptops.Refresh(), 1) << SFCObject::GetLastError();  // the default's values
  laptops.GetBackupOptions()->SetMaxFileSize(4096);
  laptops.GetBackupOptions()->SetBackupPkgSize(700000L);
  laptops.GetRestoreOptions()->SetDefaultLocation("D:\\Restored");
  laptops.GetRestoreOptions()->SetPromptBeforeOverwrite(1);
  // Seven day flags, compared element by element after the round trip.
  const int weekdays[7] = {0, 1, 1, 1, 1, 1, 0};
  SFCSchedules* schedules = laptops.GetSchedules();
  ASSERT_EQ(schedules->SetConfigHourlySchedule(weekdays, 8, 0, 17, 30), 1);
  ASSERT_EQ(schedules->SetConfigWeeklySchedule(3, 22, 15), 1);
  ASSERT_EQ(schedules->SetConfigMonthlySchedule(1, 3, 0), 1);
  schedules->SetIdleTime(12);
  laptops.GetAssetTracker()->SetCollectHardwareInfoEnabled(1);
  laptops.GetAssetTracker()->SetTrackAllFilesEnabled(1);
  SFCClientConnectionPreferences* connection = laptops.GetClientConnectionPreferences();
  ASSERT_EQ(connection->SetType(SFCClientConnectionPreferences::kTcpIp), 1);
  // Type 4 is refused with a 0 result, so the TCP/IP type set just before is what the second
  // connection reads.
  EXPECT_EQ(connection->SetType(4), 0);
  connection->SetTCPIPConnectionProperties("backup.example", "", 1900, 30, "note");
  connection->SetRetry(5);
  connection->SetAutoConnect(0, 1);
  // Nine values stored and compared as a whole; the test only relies on them coming back
  // unchanged.
  const int throttling[9] = {1, 50, 8, 17, 0, 10, 0, 16, 0};
  connection->SetNetworkThrottlingProperties(throttling);

  // Out-of-range times and days are refused and change nothing.
  EXPECT_EQ(schedules->SetConfigHourlySchedule(weekdays, 24, 0, 17, 30), 0);
  // Hour 24 is outside 0 to 23 and is refused with "IDS_BADTIME". The stored hourly schedule stays
  // 8:00 to 17:30, as the second connection later confirms.
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BADTIME");
  // Weekday 7 is past the last day, and below, day 32 is past any month; both are refused and
  // leave the earlier values in place.
  EXPECT_EQ(schedules->SetConfigWeeklySchedule(7, 1, 0), 0);
  EXPECT_EQ(schedules->SetConfigMonthlySchedule(32, 1, 0), 0);
  // Only Save sends the values set above; until then the second connection could not see them.
  ASSERT_EQ(laptops.Save(), 1) << SFCObject::GetLastError();

  SFCUserConfiguration seen(second->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(seen.GetBackupOptions()->GetMaxFileSize(), 4096);
  EXPECT_EQ(seen.GetBackupOptions()->GetBackupPkgSize(), 700000L);
  EXPECT_EQ(seen.GetRestoreOptions()->GetDefaultLocation(), "D:\\Restored");
  EXPECT_EQ(seen.GetRestoreOptions()->GetPromptBeforeOverwrite(), 1);
  // These are output parameters, filled by the getters from what seen.Refresh brought.
  int days[7], h1, m1, h2, m2;
  seen.GetSchedules()->GetConfigHourlySchedule(days, h1, m1, h2, m2);
  EXPECT_EQ(std::vector<int>(days, days + 7), std::vector<int>(weekdays, weekdays + 7));
  EXPECT_EQ(std::vector<int>({h1, m1, h2, m2}), std::vector<int>({8, 0, 17, 30}));
  int day, hour, minute;
  seen.GetSchedules()->GetConfigWeeklySchedule(day, hour, minute);
  EXPECT_EQ(std::vector<int>({day, hour, minute}), std::vector<int>({3, 22, 15}));
  EXPECT_EQ(seen.GetSchedules()->GetIdleTime(), 12);
  EXPECT_EQ(seen.GetAssetTracker()->GetCollectHardwareInfoEnabled(), 1);
  // Software collection was never enabled, so the default's 0 travels unchanged next to the
  // hardware flag that was set.
  EXPECT_EQ(seen.GetAssetTracker()->GetCollectSoftwareInfoEnabled(), 0);
  EXPECT_EQ(seen.GetAssetTracker()->GetTrackAllFilesEnabled(), 1);
  SFCClientConnectionPreferences* seenConnection = seen.GetClientConnectionPreferences();
  EXPECT_EQ(seenConnection->GetType(), SFCClientConnectionPreferences::kTcpIp);
  // t2 and i4 receive the fields this test does not check.
  std::string address, t2, t5;
  int port = 0, i4 = 0;
  seenConnection->GetTCPIPConnectionProperties(address, t2, port, i4, t5);
  EXPECT_EQ(address, "backup.example");
  EXPECT_EQ(port, 1900);
  EXPECT_EQ(t5, "note");
  EXPECT_EQ(seenConnection->GetRetry(), 5);
  EXPECT_EQ(seenConnection->GetAutoConnectManual(), 0);
  EXPECT_EQ(seenConnection->GetAutoConnectAuto(), 1);
  int seenThrottling[9];
  seenConnection->GetNetworkThrottlingProperties(seenThrottling);
  EXPECT_EQ(std::vector<int>(seenThrottling, seenThrottling + 9),
            std::vector<int>(throttling, throttling + 9));
  // The preferences store the configuration they belong to.
  seenConnection->SetRetry(6);
  ASSERT_EQ(seenConnection->Save(), 1) << SFCObject::GetLastError();
  // Saving only the preferences on the second connection changed the retry on the server; laptops
  // sees 6 after its Refresh, and its max file size of 4096 is still there, so that save did not
  // reset the rest.
  ASSERT_EQ(laptops.Refresh(), 1);
  EXPECT_EQ(laptops.GetClientConnectionPreferences()->GetRetry(), 6);
  EXPECT_EQ(laptops.GetBackupOptions()->GetMaxFileSize(), 4096);
  // SetName is refused once the configuration is stored.
  EXPECT_EQ(seen.SetName("Other"), 0);  // a stored configuration keeps its name

  // The new configuration can be assigned and made the default.
  SFCUserConfigurations* configurations = first->GetUserConfigurations();
  ASSERT_EQ(configurations->SetDefault("Laptops"), 1) << SFCObject::GetLastError();
  // The default set through the first connection is what the second connection reads.
  EXPECT_EQ(second->GetUserConfigurations()->GetDefault(), "Laptops");
  EXPECT_EQ(configurations->SetDefault("Nope"), 0);
  // A refused SetDefault names the unknown configuration in its text.
  EXPECT_NE(SFCObject::GetLastError().find("Nope"), std::string::npos);
  auto* user = new SFCUser(first->GetConid(), "ivy");
  ASSERT_EQ(first->GetMyOrganization()->Add(user), 1) << SFCObject::GetLastError();
  // The new user was given no configuration and gets "Laptops", the default set just above.
  EXPECT_EQ(user->GetConfig(), "Laptops");  // a new user gets the default
}

TEST_F(ConfigurationTest, BackupSetsAreListedRenamedMovedAndDeleted) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  auto laptops = MakeConfiguration(first, "Laptops", {"Documents", "Mail"});
  // MakeConfiguration reports through EXPECT; this stops the test if any of its steps failed.
  ASSERT_FALSE(HasFailure());
  SFCBackupSets* own = laptops->GetBackupSets();
  // On the stack because the refused Add leaves it with the caller, as the comment below says.
  SFCBackupSet duplicate(first->GetConid(), "Mail", own);
  EXPECT_EQ(own->Add(&duplicate), 0);  // refused: still ours
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_DUPLICATE_NAME");

  SFCUserConfiguration seen(second->GetConid(), "Laptops");
  ASSERT_EQ(seen.GetBackupSets()->Refresh(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(SetNames(seen), (std::vector<std::string>{"Documents", "Mail"}));
  // Index 1 is "Mail", the second name given to MakeConfiguration, and its schedule is 1 % 7 = 1.
  SFCBackupSet* mail = seen.GetBackupSets()->GetItemAt(1);
  EXPECT_EQ(mail->GetSchedule(), 1);
  // Sets read through seen's list point back to seen as their parent.
  EXPECT_EQ(mail->GetParentConfig(), &seen);
  // Only two sets exist, so index 2 gives null and leaves "IDS_BADINDEX" as the last error.
  EXPECT_EQ(seen.GetBackupSets()->GetItemAt(2), nullptr);
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BADINDEX");

  // A rename keeps the set's values; the refreshed list keeps the object.
  mail->SetName("Outlook");
  ASSERT_EQ(mail->SetSchedule(5), 1);
  ASSERT_EQ(mail->Save(), 1) << SFCObject::GetLastError();
  // own belongs to the first connection. Its Refresh shows the rename and the schedule 5 saved
  // through the second connection.
  ASSERT_EQ(own->Refresh(), 1);
  EXPECT_EQ(SetNames(*laptops), (std::vector<std::string>{"Documents", "Outlook"}));
  EXPECT_EQ(own->GetItemAt(1)->GetSchedule(), 5);

  SFCAllBackupSets* all = first->GetAllBackupSets();
  // Move is by name: set, from-configuration, to-configuration. "Ghost" does not exist in Laptops,
  // so that Move is refused.
  ASSERT_EQ(all->Move("Outlook", "Laptops", "Default"), 1) << SFCObject::GetLastError();
  EXPECT_EQ(all->Move("Ghost", "Laptops", "Default"), 0);
  ASSERT_EQ(seen.GetBackupSets()->Refresh(), 1);
  EXPECT_EQ(SetNames(seen), std::vector<std::string>{"Documents"});
  SFCUserConfiguration defaults(second->GetConid(), "Default");
  ASSERT_EQ(defaults.GetBackupSets()->Refresh(), 1);
  ASSERT_EQ(SetNames(defaults), std::vector<std::string>{"Outlook"});
  EXPECT_EQ(defaults.GetBackupSets()->GetItemAt(0)->GetSchedule(), 5);
  // A set read through Default's list reports "Default" as its configuration after the move.
  EXPECT_EQ(defaults.GetBackupSets()->GetItemAt(0)->GetBackupSetConfigurations(), "Default");

  ASSERT_EQ(all->Delete("Outlook", "Default"), 1) << SFCObject::GetLastError();
  // The set is gone after the first Delete, so deleting it again is refused.
  EXPECT_EQ(all->Delete("Outlook", "Default"), 0);
  ASSERT_EQ(defaults.GetBackupSets()->Refresh(), 1);
  EXPECT_EQ(defaults.GetBackupSets()->GetCount(), 0);
}

TEST_F(ConfigurationTest, ConfigurationAndBackupSetCopiedToASecondServerArriveThere) {
  qorv_test::ServerProcess other;
  StartServer(other, "data2", {"--bind", "127.0.0.2"});
  // The second server is reached as another host text: the transport keeps one
  // connection per host name.
  SFCServer* here = Connect(server_, "127.0.0.1");
  ASSERT_NE(here, nullptr);
  auto laptops = MakeConfiguration(here, "Laptops", {"Documents"});
  ASSERT_FALSE(HasFailure());
  laptops->GetBackupOptions()->SetMaxFileSize(1234);
  ASSERT_EQ(laptops->Save(), 1);

  // The third argument is 2; the comment below calls the case without this bit "without the
  // replace bit", and the repeated copy is refused with a text that names the target host.
  ASSERT_EQ(laptops->CopyConfigToServer("127.0.0.2", other.port(), 2), 1)
      << SFCObject::GetLastError();
  // Without the replace bit a second copy is refused there.
  EXPECT_EQ(laptops->CopyConfigToServer("127.0.0.2", other.port(), 2), 0);
  EXPECT_NE(SFCObject::GetLastError().find("127.0.0.2"), std::string::npos);

  auto* extra = new SFCBackupSet(here->GetConid(), "Photos", laptops->GetBackupSets());
  ASSERT_EQ(laptops->GetBackupSets()->Add(extra), 1);
  ASSERT_EQ(extra->SetSchedule(4), 1);
  ASSERT_EQ(extra->Save(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(here->GetAllBackupSets()->CopyBackupSetToServer("Photos", "Laptops", "127.0.0.2",
                                                            other.port(), 0),
            1)
      << SFCObject::GetLastError();
  EXPECT_EQ(here->GetAllBackupSets()->CopyBackupSetToServer("Photos", "Laptops", "127.0.0.3",
                                                            other.port(), 0),
            0);

  // Only now is the second server read through its own connection, to check what the copies stored
  // there.
  SFCServer* there = Connect(other, "127.0.0.2");
  ASSERT_NE(there, nullptr);
  SFCUserConfiguration copied(there->GetConid(), "Laptops");
  ASSERT_EQ(copied.Refresh(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(copied.GetBackupOptions()->GetMaxFileSize(), 1234);
  ASSERT_EQ(copied.GetBackupSets()->Refresh(), 1);
  // The copied configuration carries both sets: "Documents" from the configuration copy and
  // "Photos" from the set copy, with Photos keeping its schedule of 4.
  EXPECT_EQ(SetNames(copied), (std::vector<std::string>{"Documents", "Photos"}));
  EXPECT_EQ(copied.GetBackupSets()->GetItemAt(1)->GetSchedule(), 4);

  // And back: a set made there arrives here.
  auto* back = new SFCBackupSet(there->GetConid(), "Music", copied.GetBackupSets());
  ASSERT_EQ(copied.GetBackupSets()->Add(back), 1);
  ASSERT_EQ(back->Save(), 1);
  ASSERT_EQ(here->GetAllBackupSets()->CopyBackupSetFromServer("Music", "Laptops", "127.0.0.2",
                                                              other.port(), 0),
            1)
      << SFCObject::GetLastError();
  ASSERT_EQ(laptops->GetBackupSets()->Refresh(), 1);
  // "Music" was added after "Photos" yet is listed before it, so the refreshed list comes back in
  // name order.
  EXPECT_EQ(SetNames(*laptops), (std::vector<std::string>{"Documents", "Music", "Photos"}));
}

}  // namespace
}  // namespace harrow_test
