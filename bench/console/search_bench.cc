// The console's search box over 5 in-process QorvServers of 20,000 users each (100,000
// users), next to the object-model walks it replaces, in the same run: without an
// index every search reads each server's organization tree and configurations again
// and compares every name; with it a search scans the names kept in memory. The
// index's one-time build (after a connection or a change event) is measured too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/server/in_process_server.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/server/store.h"
#include "plugin/fleet/search_index.h"
#include "plugin/fleet/search_walk.h"

namespace {

constexpr int kServers = 5;
constexpr int kOrganizations = 10;
constexpr int kUsersPerServer = 20000;
constexpr int kConfigurations = 10;
constexpr int kSetsPerConfiguration = 5;
constexpr size_t kLimit = 50;

// One server: its own loopback address, since the transport has one connection per
// host text.
struct BenchServer {
  explicit BenchServer(int number)
      : address("127.0.0." + std::to_string(number + 1)),
        host([this](const std::string&, qorv::server::ServerOptions& options) { options.bind_address = address; }) {
    {
      qorv::server::Transaction tx(host.server->store());
      for (int org = 0; org < kOrganizations; ++org) {
        tx.Exec("INSERT INTO organizations(id, name, parent_id) VALUES(?, ?, 1)", org + 2,
                "Dept" + std::to_string(number) + "_" + std::to_string(org));
        for (int i = 0; i < kUsersPerServer / kOrganizations; ++i) {
          int id = number * 1000000 + org * 10000 + i;
          tx.Exec("INSERT INTO users(name, user_id, configuration, org_id) VALUES(?, ?, ?, ?)",
                  "user" + std::to_string(id), id, "Default", org + 2);
        }
      }
      tx.Commit();
    }
    if (!connection.Connect(address, host.server->port()) || !connection.Login("admin", "secret") ||
        !connection.Startup()) {
      std::abort();
    }
    for (int c = 0; c < kConfigurations; ++c) {
      auto* config = new SFCUserConfiguration(connection.GetConid(), "Config" + std::to_string(number * 100 + c));
      if (!config->Refresh() || !config->Save()) std::abort();
      for (int s = 0; s < kSetsPerConfiguration; ++s) {
        auto* set = new SFCBackupSet(connection.GetConid(), "Set" + std::to_string(c * 10 + s), config->GetBackupSets());
        if (!config->GetBackupSets()->Add(set) || !set->Save()) std::abort();
      }
    }
  }
  std::string address;
  bench::InProcessServer host;
  SFCServer connection;
  CSearchIndex organizations, configurations;
};

std::vector<std::unique_ptr<BenchServer>>& Servers() {
  static auto* servers = [] {
    auto* made = new std::vector<std::unique_ptr<BenchServer>>;  // outlive every benchmark
    for (int i = 0; i < kServers; ++i) made->push_back(std::make_unique<BenchServer>(i));
    return made;
  }();
  return *servers;
}

SearchPaths PathsOf(const BenchServer& server) {
  return {"Servers/" + server.address + "/My Organization", "Servers/" + server.address + "/All Configurations"};
}

// What a search costs without an index: every server's tree and configurations read
// again and every name compared.
void WalkMatches(SFCOrgNode* node, const std::string& needle, size_t& found) {
  std::vector<SFCOrgNode*> nodes;
  node->GetNodes(nodes);
  for (SFCOrgNode* child : nodes) {
    if (FoldCase(child->GetName()).find(needle) != std::string::npos) ++found;
    if (child->GetType() == SFCOrgNode::kOrganization) WalkMatches(child, needle, found);
  }
}

size_t WalkSearch(const std::string& query) {
  const std::string needle = FoldCase(query);
  size_t found = 0;
  for (auto& server : Servers()) {
    SFCOrganization* root = server->connection.GetMyOrganization();
    if (root == nullptr || !root->Refresh(0)) std::abort();
    WalkMatches(root, needle, found);
    SFCUserConfigurations* list = server->connection.GetUserConfigurations();
    if (!list->Refresh()) std::abort();
    for (int i = 0; i < list->GetCount(); ++i) {
      SFCUserConfiguration* configuration = list->GetItemAt(i);
      if (FoldCase(configuration->GetName()).find(needle) != std::string::npos) ++found;
      if (!configuration->GetBackupSets()->Refresh()) continue;
      for (int j = 0; j < configuration->GetBackupSets()->GetCount(); ++j) {
        if (FoldCase(configuration->GetBackupSets()->GetItemAt(j)->GetName()).find(needle) != std::string::npos) ++found;
      }
    }
  }
  return found;
}

void BuildIndexes() {
  for (auto& server : Servers()) {
    server->organizations.Clear();
    server->configurations.Clear();
    if (!IndexOrganizations(*server->connection.GetMyOrganization(), PathsOf(*server), server->organizations) ||
        !IndexConfigurations(server->connection, PathsOf(*server), server->configurations)) {
      std::abort();
    }
  }
}

size_t IndexSearch(const std::string& query) {
  std::vector<const SearchEntry*> hits;
  for (auto& server : Servers()) {
    server->organizations.Find(query, kLimit, hits);
    server->configurations.Find(query, kLimit, hits);
  }
  return hits.size();
}

// The queries: one user, the start of many names (the limit cuts them), backup-set
// names, nothing.
const char* const kQueries[] = {"user2001234", "user1", "set4", "nobody"};

void BM_ObjectModelWalkSearch(benchmark::State& state) {
  Servers();
  const std::string query = kQueries[state.range(0)];
  state.SetLabel(query);
  for (auto _ : state) benchmark::DoNotOptimize(WalkSearch(query));
}
BENCHMARK(BM_ObjectModelWalkSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_IndexSearch(benchmark::State& state) {
  BuildIndexes();
  const std::string query = kQueries[state.range(0)];
  state.SetLabel(query);
  size_t hits = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hits = IndexSearch(query));
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_IndexSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The one-time cost: the five indexes read from the object model.
void BM_IndexBuild(benchmark::State& state) {
  Servers();
  for (auto _ : state) BuildIndexes();
  state.SetItemsProcessed(state.iterations() * kServers * kUsersPerServer);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
