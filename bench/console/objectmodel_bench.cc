// Walking an organization of 10,000 users through SFCOrgNode next to the raw batch
// walk of the server stub (nqsGetTreeList / nqsGetTreeListNext) it stands on, both
// against one in-process QorvServer in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/server/admins.h"
#include "peers/server/server.h"
#include "peers/server/store.h"
#include "serverstub/nqserver.h"

namespace {

constexpr int kUsers = 10000;

struct BenchServer {
  BenchServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv_om_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    qorv::server::ServerOptions options;
    options.data_dir = dir + "/data";
    options.port = 0;
    options.bind_address = "127.0.0.1";
    std::string error;
    server = qorv::server::Server::Create(options, error);
    if (!server || !qorv::server::SetAdmin(server->store(), "admin", "secret", error)) std::abort();
    {
      // Ten organizations of 1,000 users each, in one transaction.
      qorv::server::Transaction tx(server->store());
      for (int org = 0; org < 10; ++org) {
        tx.Exec("INSERT INTO organizations(id, name, parent_id) VALUES(?, ?, 1)", org + 2,
                "Org" + std::to_string(org));
        for (int i = 0; i < kUsers / 10; ++i) {
          tx.Exec("INSERT INTO users(name, user_id, configuration, org_id) VALUES(?, ?, ?, ?)",
                  "user" + std::to_string(org * 100000 + i), org * 100000 + i, "Default", org + 2);
        }
      }
      tx.Commit();
    }
    server->Start();
    if (!connection.Connect("127.0.0.1", server->port()) ||
        !connection.Login("admin", "secret") || !connection.Startup()) {
      std::abort();
    }
  }
  ~BenchServer() {
    server->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
  std::unique_ptr<qorv::server::Server> server;
  SFCServer connection;
};

BenchServer& Instance() {
  static BenchServer* instance = new BenchServer;  // the server outlives every benchmark
  return *instance;
}

int CountWalk(SFCOrgNode* node) {
  int count = 1;
  node->SetStartPosition();
  for (SFCOrgNode* child = node->GetNext(); child != nullptr; child = node->GetNext()) {
    benchmark::DoNotOptimize(child->GetName());
    count += CountWalk(child);
  }
  return count;
}

void BM_RawTreeListWalk(benchmark::State& state) {
  ConnectDescr* cd = Instance().connection.GetDescriptor();
  for (auto _ : state) {
    unsigned long code = 0;
    int nodes = nqsGetTreeList(cd, &code) != nullptr ? 1 : 0;
    int item = 0;
    while (const char* name = nqsGetTreeListNext(cd, &item)) {
      benchmark::DoNotOptimize(name);
      ++nodes;
    }
    if (nodes != kUsers + 11) state.SkipWithError("unexpected tree");
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + 11));
}
BENCHMARK(BM_RawTreeListWalk)->Unit(benchmark::kMillisecond);

// The console's refresh: the tree it holds is read again and walked.
void BM_OrgNodeRefreshAndWalk(benchmark::State& state) {
  SFCOrganization* root = Instance().connection.GetMyOrganization();
  for (auto _ : state) {
    if (!root->Refresh(0) || CountWalk(root) != kUsers + 11) state.SkipWithError("walk");
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + 11));
}
BENCHMARK(BM_OrgNodeRefreshAndWalk)->Unit(benchmark::kMillisecond);

// The first read of a server's tree: every node object is made.
void BM_OrgNodeFirstReadAndWalk(benchmark::State& state) {
  int conid = Instance().connection.GetConid();
  for (auto _ : state) {
    SFCOrganization root(conid, "My Organization");
    root.MarkStored();
    if (!root.Refresh(0) || CountWalk(&root) != kUsers + 11) state.SkipWithError("walk");
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + 11));
}
BENCHMARK(BM_OrgNodeFirstReadAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
