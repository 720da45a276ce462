// Against one in-process QorvServer, each next to the raw stub calls it stands on in
// the same run: walking an organization of 10,000 users through SFCOrgNode beside the
// server stub's batch walk (nqsGetTreeList / nqsGetTreeListNext), and refreshing a
// configuration with 50 backup sets beside the client-stub calls that refresh makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/server/in_process_server.h"
#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/server/store.h"
#include "serverstub/nqserver.h"

namespace {

constexpr int kUsers = 10000;
constexpr int kSets = 50;
constexpr const char* kConfiguration = "Bench";

// The shared in-process server, filled before the first benchmark.
struct BenchServer {
  BenchServer() {
    {
      // Ten organizations of 1,000 users each, in one transaction.
      qorv::server::Transaction tx(host.server->store());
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
    if (!connection.Connect("127.0.0.1", host.server->port()) ||
        !connection.Login("admin", "secret") || !connection.Startup()) {
      std::abort();
    }
    SFCUserConfiguration config(connection.GetConid(), kConfiguration);
    if (!config.Refresh() || !config.Save()) std::abort();
    for (int i = 0; i < kSets; ++i) {
      auto* set = new SFCBackupSet(connection.GetConid(), "Set" + std::to_string(i),
                                   config.GetBackupSets());
      if (!config.GetBackupSets()->Add(set) || !set->Save()) std::abort();
    }
  }
  bench::InProcessServer host;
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

// The first read of a server's tree: every node object is made. Taking the previous
// tree down is not part of a first read, so it happens outside the timing.
void BM_OrgNodeFirstReadAndWalk(benchmark::State& state) {
  int conid = Instance().connection.GetConid();
  for (auto _ : state) {
    auto root = std::make_unique<SFCOrganization>(conid, "My Organization");
    root->MarkStored();
    if (!root->Refresh(0) || CountWalk(root.get()) != kUsers + 11) state.SkipWithError("walk");
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kUsers + 11));
}
BENCHMARK(BM_OrgNodeFirstReadAndWalk)->Unit(benchmark::kMillisecond);

// What SFCUserConfiguration::Refresh and SFCBackupSets::Refresh ask of the client stub.
void BM_RawConfigurationRefresh(benchmark::State& state) {
  ConnectDescr* cd = Instance().connection.GetDescriptor();
  for (auto _ : state) {
    int b[13];
    long size;
    char text[1024];
    int c[37];
    if (!nqcReadConfigInfo(cd, kConfiguration)) state.SkipWithError("read");
    nqcGetBackupOptions(cd, &b[0], &size, &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9],
                        &b[10], &b[11], &b[12]);
    nqcGetRestoreOptions(cd, text, &b[0]);
    nqcGetSchedules(cd, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9],
                    &c[10], &c[11], &c[12], &c[13], &c[14], &c[15], &c[16], &c[17], &c[18], &c[19],
                    &c[20], &c[21], &c[22], &c[23], &c[24], &c[25], &c[26], &c[27], &c[28], &c[29],
                    &c[30], &c[31], &c[32], &c[33], &c[34], &c[35], &c[36]);
    nqcGetAssetManagement(cd, text, &b[0], &b[1], &b[2]);
    nqcReadBackupSetList(cd, kConfiguration);
    std::vector<std::string> names;
    char name[1024];
    while (nqcGetNextBackupSetList(cd, name)) names.push_back(name);
    for (const std::string& set : names) {
      int m[10];
      if (!nqcReadSaveSetProfile(cd, kConfiguration, set.c_str()) ||
          !nqcGetSaveSetMiscInfo(cd, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8],
                                 &m[9])) {
        state.SkipWithError("set");
      }
    }
    if (names.size() != kSets) state.SkipWithError("unexpected sets");
  }
}
BENCHMARK(BM_RawConfigurationRefresh)->Unit(benchmark::kMillisecond);

void BM_ConfigurationRefresh(benchmark::State& state) {
  SFCUserConfiguration config(Instance().connection.GetConid(), kConfiguration);
  for (auto _ : state) {
    if (!config.Refresh() || !config.GetBackupSets()->Refresh() ||
        config.GetBackupSets()->GetCount() != kSets) {
      state.SkipWithError("refresh");
    }
  }
}
BENCHMARK(BM_ConfigurationRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
