// The audit trail's choke point: each change the server accepted is reported once to
// the change observer, with the connection's host and login; refused ones are not.
#include "peers/console/objectmodel/sfc_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/tests/server_fixture.h"

namespace harrow_test {
namespace {

// Each reported change becomes one "|"-joined line of host, login, action, object, old value and
// new value, so the whole sequence can be compared against a single vector.
class RecordingObserver : public SFCChangeObserver {
 public:
  void OnChange(const SFCChange& c) override {
    seen.push_back(c.server + "|" + c.login + "|" + c.action + "|" + c.object + "|" +
                   c.oldValue + "|" + c.newValue);
  }
  std::vector<std::string> seen;
};

class AuditTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // The observer is installed only after the fixture is up and is cleared in TearDown before the
    // fixture shuts down, so no report can reach observer_ once the test is over.
    SFCSetChangeObserver(&observer_);
  }
  void TearDown() override {
    SFCSetChangeObserver(nullptr);
    ServerFixture::TearDown();
  }
  RecordingObserver observer_;
};

TEST_F(AuditTest, AcceptedChangesAreReportedOnceWithOldAndNewValues) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCOrganization* root = server->GetMyOrganization();
  ASSERT_NE(root, nullptr);
  // Add takes an accepted node, so sales and user are never deleted here; only the refused again
  // below stays the test's to delete.
  auto* sales = new SFCOrganization(server->GetConid(), "Sales");
  ASSERT_EQ(root->Add(sales), 1) << SFCObject::GetLastError();
  auto* user = new SFCUser(server->GetConid(), "hank");
  ASSERT_EQ(root->Add(user), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->SetName("henry"), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->SetActive(0), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->Move(sales), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->Delete(), 1) << SFCObject::GetLastError();
  // Refused by the server: nothing to report.
  auto* again = new SFCOrganization(server->GetConid(), "Sales");
  EXPECT_EQ(root->Add(again), 0);
  delete again;

  std::string root_name = root->GetName();
  // An Add reports an empty old value and the parent's name as the new one; a Move reports the old
  // and new parent; a Delete leaves both values empty. The refused second "Sales" adds no line, so
  // exactly six lines are expected.
  std::vector<std::string> expected = {
      "127.0.0.1|admin|Add organization|Sales||" + root_name,
      "127.0.0.1|admin|Add user|hank||" + root_name,
      "127.0.0.1|admin|Rename user|hank|hank|henry",
      "127.0.0.1|admin|Set user active|henry|1|0",
      "127.0.0.1|admin|Move user|henry|" + root_name + "|Sales",
      "127.0.0.1|admin|Delete user|henry||",
  };
  EXPECT_EQ(observer_.seen, expected);
}

}  // namespace
}  // namespace harrow_test
