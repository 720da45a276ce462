// The search box's answers over every connected server of the root: one index per
// server, built at the first search after the server was connected and kept current
// by the server's events (a deleted user leaves the index at once; other changes of
// the organization tree or of the configurations have that part read again at the
// next search, once, not at every keystroke).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/host/node.h"
#include "plugin/fleet/search_index.h"

class CServerTIEnum;
class IServerContext;

// Text resources of the hits' kinds.
enum : int { kIdsSearchUser = 26130, kIdsSearchOrganization, kIdsSearchConfiguration, kIdsSearchBackupSet };

class CFleetSearch {
 public:
  explicit CFleetSearch(CServerTIEnum& root);
  ~CFleetSearch();
  CFleetSearch(const CFleetSearch&) = delete;
  CFleetSearch& operator=(const CFleetSearch&) = delete;

  // The hits for `query` over the connected servers, those whose name starts with it
  // first, at most `limit`. UI thread.
  void Search(const std::string& query, size_t limit, std::vector<OstrelSearchHit>& hits);

 private:
  struct ServerIndex;
  // The index of `server`, made or read again as its state asks; nullptr when the
  // server is not connected.
  ServerIndex* IndexOf(IServerContext& server);
  // Drops the indexes of server nodes no longer among the root's children.
  void ForgetRemovedServers();

  CServerTIEnum& root_;
  std::map<IServerContext*, std::unique_ptr<ServerIndex>> servers_;
};
