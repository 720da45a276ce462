// CServerTIEnum: the plug-in's root node, the servers of the user's list. Its page
// offers adding a server and discovering servers; the discovery program runs on a
// thread of its own and the new servers are added on the UI thread afterwards.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/fleet/fleet_monitor.h"
#include "plugin/fleet/fleet_search.h"
#include "plugin/framework/plugin_node.h"

// Captions of the root's list columns.
enum : int { kIdsColumnServer = 20020, kIdsColumnPort = 20021, kIdsColumnComment = 20022 };
// The root's commands: add a server (menu and page link), discover servers.
enum : int { kCmdAddServer = 20100, kCmdAddServerTask = 20101, kCmdDiscoverServers = 20102 };
// The root's own menu entries.
constexpr int kMenuServerList = 20100;

class CServerTIEnum : public CPluginNode {
 public:
  enum : int {
    kIdsTaskAdd = 20030, kIdsTaskAddTip = 20031, kIdsTaskDiscover = 20032,
    kIdsTaskDiscoverTip = 20033, kIdsTaskIntro = 20034, kIdsDiscoveryFailed = 20035,
  };
  // The discovery program, in the plug-in's folder.
  static constexpr const char* kDiscoveryProgram = "QorvServerDiscovery";

  ~CServerTIEnum() override;

  // Hands the icon table to the host; the node's name is its caption.
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;
  int HasTreeItems() override { return 1; }
  int GetIcon() override { return 0; }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // No margins at all in view mode 4.
  int GetFrameMargins(OstrelRect& rect, int& flag) override;
  // The plug-in's menu with the root's commands first in its first submenu.
  int AppMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // First expansion: InitServerList and one "CServerTI" node per entry, in list
  // order. Later: the list is read again and the server nodes are redrawn.
  int LoadChildren() override;
  // Once the children exist: reads the list again and adds a "CServerTI" node, at its
  // place in list order, for every name that has none (an imported list, another
  // program). Existing nodes stay as they are. Returns 1.
  int Refresh() override;
  // The page ends with the fleet health of the listed servers (queried in the
  // background; the page is drawn again as answers come).
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
  // The search box: users, organizations, configurations and backup sets of the
  // connected servers by name.
  int Search(const std::string& query, size_t limit, std::vector<OstrelSearchHit>& hits) override;

  // Fills the three index-aligned arrays from the registry. Returns 1.
  int ReadServerList(std::vector<std::string>& names, std::vector<unsigned>& ports,
                     std::vector<std::string>& comments);
  // Once per node: adds the local server, then reads the list. 0 when it cannot be read.
  int InitServerList();

  // After the discovery program ran: Refresh, then the children are marked changed and
  // the view refreshed. Returns how many nodes were added.
  int AddNewServers();
  // The child server node named `name` (case-insensitive); nullptr when none.
  CPluginNode* FindServer(const std::string& name);

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<unsigned>& Ports() const { return ports_; }
  const std::vector<std::string>& Comments() const { return comments_; }

 private:
  // A node of class "CServerTI" for `name`, added and initialized. nullptr when the
  // class is missing.
  CPluginNode* AddServerNode(const std::string& name);
  // The new-server sheet, the login and the new node.
  void AddServer();
  // Starts the discovery program on the worker thread (nothing while one runs).
  void Discover();

  std::vector<std::string> names_;
  std::vector<unsigned> ports_;
  std::vector<std::string> comments_;
  bool initialized_ = false;
  bool childrenLoaded_ = false;
  std::thread discovery_;
  // Made at first use; they go before the server nodes (the children), which they use.
  std::unique_ptr<CFleetMonitor> fleet_;
  std::unique_ptr<CFleetSearch> search_;
  // Up while the discovery program runs (shared with its thread).
  std::shared_ptr<std::atomic<bool>> discovering_ = std::make_shared<std::atomic<bool>>(false);
};
