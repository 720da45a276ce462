// The move rules, the configuration assignment over an organization and the user
// list's texts and icons, against a QorvServer.
#include "plugin/organizations/move_rules.h"

#include <gtest/gtest.h>

#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/tests/server_fixture.h"
#include "plugin/organizations/user_columns.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace qorvplugin {
namespace {

// Dropped names are checked against the target "Team", its children ann and Tools, and its
// ancestors East and My Organization. The cases show the match ignores case (ANN, tools, east) and
// covers only whole names: "Eastern" starts with an ancestor's name yet is allowed. The target's
// own name is refused.
TEST(MoveRules, RefusesANameOfTheTargetItsChildrenOrItsAncestors) {
  struct Case {
    const char* dropped;
    bool refused;
  };
  // Target "Team" under "East" under "My Organization", holding "ann" and "Tools".
  const Case kCases[] = {
      {"bob", false}, {"ANN", true}, {"tools", true}, {"Team", true},
      {"east", true}, {"My Organization", true}, {"Eastern", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsMoveRefused(c.dropped, "Team", {"ann", "Tools"}, {"East", "My Organization"}),
              c.refused)
        << c.dropped;
  }
}

// The unit changes once the number reaches 10240 of the smaller unit: 10239 stays in KB, 10240 KB
// shows as 10 MB, and 10240 × 1024 KB shows as 10 GB.
TEST(UserColumns, StorageIsANumberAndAUnit) {
  EXPECT_EQ(FormatStorage(0), "0 KB");
  EXPECT_EQ(FormatStorage(10239), "10239 KB");
  EXPECT_EQ(FormatStorage(10240), "10 MB");
  EXPECT_EQ(FormatStorage(10240ul * 1024), "10 GB");
  EXPECT_EQ(UserListColumns().size(), 11u);
  EXPECT_EQ(UserListColumns().front().width, 60);
}

// Each test gets a loopback connection to the fixture's server, with root_ as its top
// organization.
class OrganizationLogic : public harrow_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    here_ = Connect(server_, "127.0.0.1");
    ASSERT_NE(here_, nullptr);
    root_ = here_->GetMyOrganization();
  }
  SFCOrganization* AddOrganization(SFCOrganization* parent, const std::string& name) {
    auto* organization = new SFCOrganization(here_->GetConid(), name);
    // Add returns 1 on success; on failure the server's text from GetLastError labels the
    // expectation and the test goes on.
    EXPECT_EQ(parent->Add(organization), 1) << SFCObject::GetLastError();
    return organization;
  }
  SFCUser* AddUser(SFCOrganization* parent, const std::string& name) {
    auto* user = new SFCUser(here_->GetConid(), name, 1);
    EXPECT_EQ(parent->Add(user), 1) << SFCObject::GetLastError();
    return user;
  }

  SFCServer* here_ = nullptr;
  SFCOrganization* root_ = nullptr;
};

// The configuration is saved on the server first, so it exists to be assigned. ann sits directly
// in East, bob one level lower in Team, and carl outside at the root, where he keeps "Default".
TEST_F(OrganizationLogic, AConfigurationReachesEveryUserBelowAnOrganization) {
  SFCUserConfiguration laptops(here_->GetConid(), "Laptops");
  ASSERT_EQ(laptops.Refresh(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(laptops.Save(), 1) << SFCObject::GetLastError();
  SFCOrganization* east = AddOrganization(root_, "East");
  SFCOrganization* team = AddOrganization(east, "Team");
  SFCUser* ann = AddUser(east, "ann");
  SFCUser* bob = AddUser(team, "bob");
  SFCUser* outside = AddUser(root_, "carl");

  ASSERT_EQ(AssignConfiguration(east, "Laptops"), 1) << SFCObject::GetLastError();
  EXPECT_EQ(ann->GetConfig(), "Laptops");
  EXPECT_EQ(bob->GetConfig(), "Laptops");
  EXPECT_EQ(outside->GetConfig(), "Default");

  // An unknown configuration returns 0 with its name in the error and leaves the earlier
  // assignment in place.
  EXPECT_EQ(AssignConfiguration(east, "Nope"), 0);
  EXPECT_NE(SFCObject::GetLastError().find("Nope"), std::string::npos);
  EXPECT_EQ(ann->GetConfig(), "Laptops") << "a refused assignment changes nothing";
}

TEST_F(OrganizationLogic, UserRowsShowTheRecordAndTheIconFollowsTheState) {
  SFCUser* dora = AddUser(root_, "dora");
  // A new user's row: column 1 holds the name, columns 2 and 3 show No, column 5 shows zero
  // storage in FormatStorage's form, and column 6 shows the configuration.
  EXPECT_EQ(UserColumnText(*dora, 1), "dora");
  EXPECT_EQ(UserColumnText(*dora, 2), "No");
  EXPECT_EQ(UserColumnText(*dora, 3), "No");
  EXPECT_EQ(UserColumnText(*dora, 4), "");
  EXPECT_EQ(UserColumnText(*dora, 5), "0 KB");
  EXPECT_EQ(UserColumnText(*dora, 6), "Default");
  EXPECT_EQ(UserColumnText(*dora, 7), "");
  EXPECT_EQ(UserColumnText(*dora, 10), "Not deployed");
  EXPECT_EQ(UserColumnText(*dora, 12), "");
  EXPECT_STREQ(UserIconFile(*dora), "Unit_user.ico");

  // Deactivating and protecting the user turn columns 2 and 3 to Yes and switch the icon to the
  // lock.
  ASSERT_EQ(dora->SetActive(0), 1);
  ASSERT_EQ(dora->SetProtected(1), 1);
  EXPECT_EQ(UserColumnText(*dora, 2), "Yes");
  EXPECT_EQ(UserColumnText(*dora, 3), "Yes");
  EXPECT_STREQ(UserIconFile(*dora), "Lockup.ico");

  // Moved to another server: that icon wins over the lock.
  qorv_test::ServerProcess other;
  StartServer(other, "data2", {"--bind", "127.0.0.2"});
  SFCServer* there = Connect(other, "127.0.0.2");
  ASSERT_NE(there, nullptr);
  // The second server is first asked, through a direct call, to accept dora from the first
  // address; the user is then exported there.
  ASSERT_EQ(nqrCall(there->GetDescriptor(), "nqsGrantUserMove", "%s~~%s", "dora", "127.0.0.1"), 1);
  ASSERT_EQ(dora->ExportUserToServer("127.0.0.2", other.port(), 0, nullptr), 1)
      << SFCObject::GetLastError();
  EXPECT_STREQ(UserIconFile(*dora), "user_moved.ico");
}

}  // namespace
}  // namespace qorvplugin
