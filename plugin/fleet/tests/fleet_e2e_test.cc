// The fleet page's query and the search index against a QorvServer with the sample
// data: what the query reads with and without a password, the root page as answers
// come, and the index kept current by the server's events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "peers/console/host/host_services.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/fleet/fleet_probe.h"
#include "plugin/fleet/search_walk.h"
#include "plugin/server/env_dispatcher.h"
#include "plugin/server/server_login.h"
#include "plugin/serverlist/server_enum.h"
#include "plugin/serverlist/server_list.h"
#include "plugin/testsupport/sample_server.h"

namespace {

using plugin_test::PluginServerFixture;
using plugin_test::SampleData;

class Fleet : public PluginServerFixture {
 protected:
  // Runs the UI tasks until `done` (at most 10 s).
  template <typename Done>
  bool SettleUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      host.Settle();
    }
    return true;
  }

  // The fixture's connection uses "127.0.0.1"; the query takes another host text,
  // since the transport has one connection per host text.
  FleetProbeRequest Request(const std::string& password) {
    return FleetProbeRequest{"localhost", static_cast<unsigned>(server_.port()), "admin", password, "", ""};
  }
};

std::vector<std::string> UserNames(const FleetServerHealth& health) {
  std::vector<std::string> names;
  for (const FleetUser& user : health.users) names.push_back(user.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Fleet, TheQueryReadsTheFiguresOnlyWithAPassword) {
  FleetServerHealth full = ProbeServer(Request("secret"));
  EXPECT_TRUE(full.answered && full.reachable && full.queried) << full.error;
  EXPECT_FALSE(full.version.empty());
  EXPECT_EQ(UserNames(full), (std::vector<std::string>{"alice", "bob", "carol"}));
  for (const FleetUser& user : full.users) {
    if (user.name == "alice") {
      EXPECT_EQ(user.organizations, std::vector<std::string>{"Sales"});
    } else if (user.name == "carol") {
      EXPECT_TRUE(user.organizations.empty());
    }
    EXPECT_EQ(user.lastBackup, 0u);  // the sample users have never backed up
  }
  EXPECT_FALSE(full.diskUsed.empty());
  EXPECT_FALSE(full.diskFree.empty());

  FleetServerHealth versionOnly = ProbeServer(Request(""));
  EXPECT_TRUE(versionOnly.reachable);
  EXPECT_FALSE(versionOnly.queried);
  EXPECT_EQ(versionOnly.version, full.version);

  FleetServerHealth refused = ProbeServer(Request("wrong"));
  EXPECT_TRUE(refused.reachable);
  EXPECT_FALSE(refused.queried);
  EXPECT_FALSE(refused.error.empty());

  // The console's own connection gives the same figures without a logon of its own.
  FleetProbeRequest connected = Request("");
  connected.version = server->GetVersion();
  connected.rootOrganization = server->GetMyOrganization()->GetName();
  FleetServerHealth shared = ProbeConnectedServer(connected, server->GetConid());
  EXPECT_TRUE(shared.queried) << shared.error;
  EXPECT_EQ(UserNames(shared), UserNames(full));
}

TEST_F(Fleet, AServerThatDoesNotAnswerIsUnreachable) {
  FleetServerHealth health = ProbeServer(FleetProbeRequest{"127.0.0.2", 1, "admin", "secret", "", ""});
  EXPECT_TRUE(health.answered);
  EXPECT_FALSE(health.reachable);
  EXPECT_FALSE(health.error.empty());
}

TEST_F(Fleet, TheRootPageShowsEachServerAsItAnswers) {
  std::string name = "localhost";
  SaveServerEntry(name, std::to_string(server_.port()), "", ServerSaveMode::kNew);
  OstrelWriteProfileString(kProfileLogins, name, "admin");
  OstrelWriteProfileString(kProfileStore, StoredPasswordKey(name), SFCServer::Encrypt("secret"));
  auto* root = dynamic_cast<CServerTIEnum*>(host.Root());
  ASSERT_NE(root, nullptr);
  std::string caption, image, comment;
  root->GetPageData(caption, image, comment);  // starts the query; the page does not wait
  EXPECT_NE(comment.find("data-server='LOCALHOST'"), std::string::npos);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (comment.find("Checking") != std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.Settle();
    root->GetPageData(caption, image, comment);
  }
  ASSERT_EQ(comment.find("Checking"), std::string::npos) << comment;
  // Three users, all never backed up: each "no backup for" figure is 3, a filter link.
  EXPECT_NE(comment.find(">3</a>"), std::string::npos) << comment;
  EXPECT_NE(comment.find("used,"), std::string::npos) << comment;

  // Showing the users behind "no backup for 7 days" of the first row (LOCALHOST).
  ASSERT_EQ(host.Run("", kCmdFleetFilterFirst + 1), 1);
  root->GetPageData(caption, image, comment);
  EXPECT_NE(comment.find("My Organization/Sales/alice"), std::string::npos) << comment;
}

// A server node over the fixture's connection, for the root's search.
class SearchServerNode : public CPluginNode, public plugin_test::TestServerContext {
 public:
  using plugin_test::TestServerContext::TestServerContext;
};

std::vector<std::string> Found(COstrelTreeListItem* root, const std::string& query) {
  std::vector<OstrelSearchHit> hits;
  EXPECT_EQ(root->Search(query, 50, hits), 1);
  std::vector<std::string> out;
  for (const OstrelSearchHit& hit : hits) out.push_back(hit.text + "@" + hit.path);
  return out;
}

TEST_F(Fleet, SearchFindsTheServersNamesAndFollowsItsEvents) {
  UseHostQueueForServerEvents();  // as the server node does: events through the host's queue
  COstrelTreeListItem* root = host.Root();
  auto owned = std::make_unique<SearchServerNode>(server, env.get(), "127.0.0.1", server_.port());
  SearchServerNode* node = owned.get();
  node->SetServerNode(node);
  root->AddChild(std::move(owned));
  node->Initialize(root, "SRV");
  const std::string at = root->Id() + "/SRV/";

  EXPECT_EQ(Found(root, "ALI"), std::vector<std::string>{"alice@" + at + "My Organization/Sales/alice"});
  EXPECT_EQ(Found(root, "sales"), std::vector<std::string>{"Sales@" + at + "My Organization/Sales"});
  EXPECT_EQ(Found(root, "laptop"), std::vector<std::string>{"Laptops@" + at + "All Configurations/Laptops"});

  // A user added elsewhere is found once the server's event has come, not before: the
  // index is not read again per search. A deleted one goes with its event.
  auto user = std::make_unique<SFCUser>(server->GetConid(), "alina", 1);
  user->SetPassword("pw");
  ASSERT_TRUE(server->GetMyOrganization()->Add(user.get()));
  user.release();
  // The event reaches the index through the UI queue, which has not run yet.
  EXPECT_EQ(Found(root, "alin").size(), 0u);
  EXPECT_TRUE(SettleUntil([&] { return Found(root, "alin").size() == 1; }));
  EXPECT_EQ(Found(root, "alin"), std::vector<std::string>{"alina@" + at + "My Organization/alina"});
  SFCOrgNode* added = server->GetMyOrganization()->FindNode("alina");
  ASSERT_NE(added, nullptr);
  ASSERT_TRUE(added->Delete());
  EXPECT_TRUE(SettleUntil([&] { return Found(root, "alin").empty(); }));

  // A server that is not connected has nothing to find.
  std::unique_ptr<COstrelTreeListItem> gone = root->DetachChild(node);
  EXPECT_EQ(Found(root, "alice").size(), 0u);
}

}  // namespace
