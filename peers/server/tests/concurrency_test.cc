// At least 64 clients at once, each adding users; the store serialises them and
// nothing is lost or duplicated.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

TEST(ServerConcurrency, SixtyFourClientsAddUsersAtOnce) {
  TestServer server;
  constexpr int kClients = 64;
  constexpr int kUsersEach = 5;
  // Every client connects and logs in before any adds, so all 64 are open at once.
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TestClient>(server.port()));
    ASSERT_EQ(clients.back()->Login(), "1") << i;
  }
  EXPECT_EQ(server.server().connection_count(), static_cast<size_t>(kClients));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      TestClient& client = *clients[i];
      for (int j = 0; j < kUsersEach; ++j) {
        std::string id = Fields(client.Call("nqsGetNewUserID"))[1];
        std::string name = "user" + std::to_string(i) + "_" + std::to_string(j);
        if (client.AddUser(name, "My Organization", std::stoi(id)) != "1") {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  TestClient check(server.port());
  ASSERT_EQ(check.Login(), "1");
  EXPECT_EQ(check.Call("nqsGetNUsers"), "1~~" + std::to_string(kClients * kUsersEach) + "~~" +
                                            std::to_string(kClients * kUsersEach) + "~~0");
  // Every new-user id was handed out once.
  std::vector<std::string> next = Fields(check.Call("nqsGetNewUserID"));
  EXPECT_EQ(next[1], std::to_string(1000 + kClients * kUsersEach));
}

}  // namespace
}  // namespace qorv::server::testing
