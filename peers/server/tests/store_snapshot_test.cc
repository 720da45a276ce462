// Long reads: a read snapshot takes no lock, so changes go on while a report reads,
// and the read sees the store as it was when it began; a report refuses more node
// names than it could ever list.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "peers/server/store.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

int64_t CountUsers(Transaction& tx) {
  Statement count = tx.Prepare("SELECT COUNT(*) FROM users");
  count.Step();
  return count.Int(0);
}

TEST(StoreSnapshot, ChangesGoOnWhileASnapshotIsOpen) {
  TestServer server;
  Store& store = server.server().store();
  Transaction snapshot(store, ReadSnapshot{});
  ASSERT_EQ(CountUsers(snapshot), 0);
  // On another thread, bounded: a snapshot that held the store's lock would keep
  // this change waiting until the snapshot ends.
  std::future<void> change = std::async(std::launch::async, [&] {
    Transaction tx(store);
    tx.Exec("INSERT INTO users(name, user_id, org_id) VALUES('alice', 1, 1)");
    tx.Commit();
  });
  ASSERT_EQ(change.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  change.get();
  EXPECT_EQ(CountUsers(snapshot), 0) << "the snapshot keeps its view";
  EXPECT_THROW(snapshot.Exec("DELETE FROM users"), StoreError) << "a snapshot only reads";
  snapshot.Commit();
  Transaction later(store, ReadSnapshot{});
  EXPECT_EQ(CountUsers(later), 1);
}

TEST(StoreSnapshot, ReportsRefuseMoreNamesThanTheyCanList) {
  TestServer server;
  TestClient client(server.port());
  ASSERT_EQ(client.Login(), "1");
  ASSERT_EQ(client.AddUser("alice"), "1");
  auto report = [&](int count) {
    std::string fields = "Organization~~Title~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~" +
                         std::to_string(count);
    for (int i = 0; i < count; ++i) fields += "~~alice";
    return client.Call("nqsReport", fields + "~~");
  };
  EXPECT_EQ(report(100001), "0~~Too many node names: at most 100000");
  EXPECT_EQ(report(3).substr(0, 3), "1~~");
}

}  // namespace
}  // namespace qorv::server::testing
