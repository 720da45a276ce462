// The fleet health of the root page: queries every listed server in the background,
// one worker thread per server, and hands each answer to the UI thread through the
// host's queue, where the page is drawn again. The tree never waits for a server.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/fleet/fleet_health.h"
#include "plugin/fleet/fleet_page.h"

class CServerTIEnum;
struct FleetProbeRequest;

class CFleetMonitor {
 public:
  explicit CFleetMonitor(CServerTIEnum& root);
  // Answers still on their way no longer reach the page. Workers that have ended are
  // joined; one still waiting for a server that does not answer (a connect can take
  // minutes) is left to end on its own, so that closing the console never waits.
  ~CFleetMonitor();
  CFleetMonitor(const CFleetMonitor&) = delete;
  CFleetMonitor& operator=(const CFleetMonitor&) = delete;

  // Queries every server of the root's list again, unless a query still runs. A server
  // is logged on to when the console keeps its password (it can log on without asking);
  // the others are only asked for their version.
  void Start();
  // The section of the root page (the first call starts the query, and so does a call
  // after the server list has changed).
  std::string PageSection();
  // The section's link commands: true when `command` is one (enable set).
  bool InitMenuInfo(int command, int& enable) const;
  // Runs a link command of the section; false when `command` is not one.
  bool Command(int command);
  // Takes the answer of server `index` of query `generation` (UI thread; stale answers
  // are dropped) and draws the page again.
  void Answer(unsigned generation, size_t index, FleetServerHealth health);

  const std::vector<FleetServerHealth>& Servers() const { return servers_; }
  bool Running() const { return pending_ > 0; }

 private:
  // The request for server `index`, with the credentials the console keeps.
  FleetProbeRequest RequestFor(size_t index) const;
  void Redraw();
  // True when the root's list no longer names the servers of the last query.
  bool ListChanged() const;
  void JoinWorkers();

  CServerTIEnum& root_;
  std::vector<FleetServerHealth> servers_;
  FleetFilter filter_;
  unsigned generation_ = 0;
  size_t pending_ = 0;
  bool started_ = false;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<Worker> workers_;
  // Down once this object goes: answers already queued are then dropped.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
