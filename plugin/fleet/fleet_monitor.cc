#include "plugin/fleet/fleet_monitor.h"

#include <ctime>

#include "peers/console/host/host_services.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/fleet/fleet_probe.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/server_context.h"
#include "plugin/server/server_login.h"
#include "plugin/serverlist/server_enum.h"
#include "plugin/serverlist/server_list.h"

namespace {
// The backup drive's node below the server (its caption is a text resource).
constexpr int kIdsBackupDriveCaption = 24802;
}  // namespace

CFleetMonitor::CFleetMonitor(CServerTIEnum& root) : root_(root) {}

CFleetMonitor::~CFleetMonitor() {
  *alive_ = false;
  for (Worker& worker : workers_) {
    if (*worker.ended) worker.thread.join();
    else worker.thread.detach();  // it touches nothing of ours: its answer finds alive_ down
  }
}

void CFleetMonitor::JoinWorkers() {
  for (Worker& worker : workers_) worker.thread.join();
  workers_.clear();
}

FleetProbeRequest CFleetMonitor::RequestFor(size_t index) const {
  FleetProbeRequest request;
  request.name = root_.Names()[index];
  request.port = root_.Ports()[index];
  request.user = OstrelGetProfileString(kProfileLogins, request.name, "");
  std::string stored = OstrelGetProfileString(kProfileStore, StoredPasswordKey(request.name), "");
  if (!stored.empty() && !request.user.empty()) request.password = SFCServer::Decrypt(stored);
  return request;
}

void CFleetMonitor::Start() {
  if (pending_ > 0) return;  // the running query answers first
  if (OstrelGetUiPoster() == nullptr) return;  // no host to hand the answers to
  started_ = true;
  JoinWorkers();  // all have answered: they have ended or are about to
  root_.InitServerList();
  if (ListChanged()) filter_ = FleetFilter{};  // its row may be another server now
  ++generation_;
  servers_.assign(root_.Names().size(), FleetServerHealth{});
  for (size_t i = 0; i < servers_.size(); ++i) {
    servers_[i].name = root_.Names()[i];
    servers_[i].port = root_.Ports()[i];
  }
  pending_ = servers_.size();
  for (size_t i = 0; i < servers_.size(); ++i) {
    // A server the console is logged on to is read over that connection (the
    // transport has one per host name); the others over one of the query's own.
    int conid = 0;
    FleetProbeRequest request = RequestFor(i);
    auto* context = dynamic_cast<IServerContext*>(root_.FindServer(request.name));
    if (context != nullptr && context->GetServer() != nullptr && context->GetRootOrganization() != nullptr) {
      conid = context->GetServer()->GetConid();
      request.version = context->GetServer()->GetVersion();
      request.rootOrganization = context->GetRootOrganization()->GetName();
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([request = std::move(request), conid, generation = generation_, i, alive = alive_, ended, this] {
      FleetServerHealth health = conid != 0 ? ProbeConnectedServer(request, conid) : ProbeServer(request);
      // Looked up now: the host may have ended meanwhile.
      if (OstrelUiPoster* poster = OstrelGetUiPoster()) {
        poster->Post([alive, this, generation, i, health = std::move(health)]() mutable {
          if (*alive) Answer(generation, i, std::move(health));
        });
      }
      *ended = true;
    });
    workers_.push_back(Worker{std::move(thread), std::move(ended)});
  }
}

void CFleetMonitor::Answer(unsigned generation, size_t index, FleetServerHealth health) {
  if (generation != generation_ || index >= servers_.size()) return;
  servers_[index] = std::move(health);
  if (pending_ > 0) --pending_;
  Redraw();
}

void CFleetMonitor::Redraw() {
  root_.SetRedraw();
  COstrelTreeListItem::InvokeRefresh();
}

bool CFleetMonitor::ListChanged() const {
  const std::vector<std::string>& names = root_.Names();
  if (names.size() != servers_.size()) return true;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != servers_[i].name) return true;
  }
  return false;
}

std::string CFleetMonitor::PageSection() {
  // The first showing, and a list that has changed since (a server added or removed).
  if (!started_ || (pending_ == 0 && ListChanged())) Start();
  std::vector<FleetRow> rows;
  for (const FleetServerHealth& health : servers_) {
    FleetRow row;
    row.health = &health;
    CPluginNode* node = root_.FindServer(health.name);
    auto* context = dynamic_cast<IServerContext*>(node);
    row.loggedOn = context != nullptr && context->GetServer() != nullptr;
    row.serverPath = node != nullptr ? node->Id() : root_.Id() + "/" + health.name;
    rows.push_back(row);
  }
  const FleetPaths paths{PluginString(kIdsMyOrganization), PluginString(kIdsMonitoring),
                         PluginString(kIdsServerConfiguration) + "/" + PluginString(kIdsBackupDriveCaption)};
  return FleetSectionHtml(rows, paths, filter_, std::time(nullptr), PluginString);
}

bool CFleetMonitor::InitMenuInfo(int command, int& enable) const {
  if (command == kCmdFleetCheckAgain) {
    enable = pending_ > 0 ? 0 : 1;
    return true;
  }
  if (command == kCmdFleetCloseList || (command >= kCmdFleetFilterFirst && command <= kCmdFleetFilterLast)) {
    enable = 1;
    return true;
  }
  return false;
}

bool CFleetMonitor::Command(int command) {
  if (command == kCmdFleetCheckAgain) {
    Start();
    Redraw();
    return true;
  }
  if (command == kCmdFleetCloseList) {
    filter_ = FleetFilter{};
    Redraw();
    return true;
  }
  if (command >= kCmdFleetFilterFirst && command <= kCmdFleetFilterLast) {
    filter_.row = (command - kCmdFleetFilterFirst) / 3;
    filter_.age = (command - kCmdFleetFilterFirst) % 3;
    Redraw();
    return true;
  }
  return false;
}
