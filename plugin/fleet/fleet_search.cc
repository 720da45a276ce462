#include "plugin/fleet/fleet_search.h"

#include <set>

#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/server_context.h"
#include "plugin/fleet/search_walk.h"
#include "plugin/serverlist/server_enum.h"
#include "transport/nqrpc.h"

// One connected server's index, subscribed to the server's events.
struct CFleetSearch::ServerIndex : public ISubscriber {
  SFCServer* server = nullptr;  // the connection the index was read from
  CServerEnv* env = nullptr;
  std::string key;              // subscription in env
  CSearchIndex organizations, configurations;
  bool organizationsStale = true, configurationsStale = true;

  int OnEventText(int event, const std::string& text) override {
    switch (event) {
      case kNqrEventUserDeleted:
        if (organizations.Remove(SearchKind::kUser, text) == 0) organizationsStale = true;
        break;
      case kNqrEventOrganizationChanged:
      case kNqrEventUserNameChange:
      case kNqrEventUserCreated:
      case kNqrEventOrganizationDeleted:
      case kNqrEventOrganizationCreated:
        organizationsStale = true;
        break;
      case kNqrEventClientConfigChanged:
        configurationsStale = true;
        break;
      default:
        break;
    }
    return 1;
  }
  void OnEvent(int) override {}
};

CFleetSearch::CFleetSearch(CServerTIEnum& root) : root_(root) {}

CFleetSearch::~CFleetSearch() {
  // The server nodes are still there (the root's children go after it): leave the
  // environments that are still theirs.
  for (size_t i = 0; i < root_.ChildCount(); ++i) {
    auto* context = dynamic_cast<IServerContext*>(root_.Child(i));
    auto found = servers_.find(context);
    if (found == servers_.end()) continue;
    if (context->GetServerEnv() == found->second->env) found->second->env->UnSubscribeServer(found->second->key);
  }
}

void CFleetSearch::ForgetRemovedServers() {
  std::set<IServerContext*> present;
  for (size_t i = 0; i < root_.ChildCount(); ++i) present.insert(dynamic_cast<IServerContext*>(root_.Child(i)));
  // A server node that left the tree took its connection and environment along.
  for (auto it = servers_.begin(); it != servers_.end();) {
    it = present.count(it->first) != 0 ? std::next(it) : servers_.erase(it);
  }
}

CFleetSearch::ServerIndex* CFleetSearch::IndexOf(IServerContext& context) {
  SFCServer* server = context.GetServer();
  CServerEnv* env = context.GetServerEnv();
  auto found = servers_.find(&context);
  if (server == nullptr || env == nullptr) {
    // Not connected: an environment of before has gone with its connection and calls
    // no subscriber again.
    if (found != servers_.end()) servers_.erase(found);
    return nullptr;
  }
  if (found != servers_.end() && (found->second->server != server || found->second->env != env)) {
    servers_.erase(found);  // connected again since: read afresh
    found = servers_.end();
  }
  if (found == servers_.end()) {
    auto index = std::make_unique<ServerIndex>();
    index->server = server;
    index->env = env;
    // The server's own events, whether or not its node is busy with another one.
    index->key = env->SubscribeServer(index.get());
    found = servers_.emplace(&context, std::move(index)).first;
  }
  ServerIndex& index = *found->second;
  const std::string serverPath = context.GetServerNode()->Id();
  const SearchPaths paths{serverPath + "/" + PluginString(kIdsMyOrganization),
                          serverPath + "/" + PluginString(kIdsAllConfigurations)};
  if (index.organizationsStale && context.GetRootOrganization() != nullptr) {
    index.organizations.Clear();
    index.organizationsStale = !IndexOrganizations(*context.GetRootOrganization(), paths, index.organizations);
  }
  if (index.configurationsStale) {
    index.configurations.Clear();
    index.configurationsStale = !IndexConfigurations(*server, paths, index.configurations);
  }
  return &index;
}

void CFleetSearch::Search(const std::string& query, size_t limit, std::vector<OstrelSearchHit>& hits) {
  hits.clear();
  if (query.empty() || limit == 0) return;
  static const int kKindTexts[] = {kIdsSearchUser, kIdsSearchOrganization, kIdsSearchConfiguration,
                                   kIdsSearchBackupSet};
  const std::string folded = FoldCase(query);
  std::vector<OstrelSearchHit> inside;
  ForgetRemovedServers();
  for (size_t i = 0; i < root_.ChildCount(); ++i) {
    auto* context = dynamic_cast<IServerContext*>(root_.Child(i));
    ServerIndex* index = context != nullptr ? IndexOf(*context) : nullptr;
    if (index == nullptr) continue;
    std::vector<const SearchEntry*> found;
    index->organizations.Find(query, limit, found);
    index->configurations.Find(query, limit, found);
    for (const SearchEntry* entry : found) {
      OstrelSearchHit hit{entry->name, PluginString(kKindTexts[static_cast<int>(entry->kind)]),
                          context->GetHostName() + (entry->where.empty() ? "" : " / " + entry->where),
                          entry->path};
      // Across servers too, names that start with the query come first.
      (FoldCase(entry->name).rfind(folded, 0) == 0 ? hits : inside).push_back(std::move(hit));
    }
  }
  for (OstrelSearchHit& hit : inside) hits.push_back(std::move(hit));
  if (hits.size() > limit) hits.resize(limit);
}
