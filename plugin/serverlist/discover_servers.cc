// The discover command: the discovery program adds the servers it finds to the user's
// list; afterwards the root adds a node for each new entry. The program runs and is
// waited for on a thread of its own; the nodes change on the UI thread only.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "peers/console/host/console.h"
#include "peers/console/host/message_box.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/serverlist/server_enum.h"

namespace {

// Runs `task` on the UI thread with the root, if the root still exists then.
void OnRoot(unsigned long handle, std::function<void(CServerTIEnum&)> task) {
  OstrelUiPoster* poster = OstrelGetUiPoster();
  if (!poster) return;
  poster->Post([handle, task = std::move(task)] {
    if (auto* root = dynamic_cast<CServerTIEnum*>(OstrelConsole::FindHandle(handle))) task(*root);
  });
}

void RunDiscovery(unsigned long root, std::string program, std::shared_ptr<std::atomic<bool>> running) {
  pid_t pid = platform::StartProcess({program});
  if (pid < 0) {
    *running = false;
    std::string error = platform::SystemErrorText(platform::GetLastError());
    OnRoot(root, [error](CServerTIEnum& node) {
      OstrelMessageBox(error, PluginString(CServerTIEnum::kIdsDiscoveryFailed), MB_OK | MB_ICONINFORMATION);
      node.SetRedraw();
      COstrelTreeListItem::InvokeRefresh();
    });
    return;
  }
  int exitCode = 0;
  while (platform::WaitProcess(pid, 100, &exitCode) == platform::WaitResult::kTimedOut) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  *running = false;
  OnRoot(root, [](CServerTIEnum& node) {
    node.AddNewServers();
    node.SetRedraw();
  });
}

}  // namespace

void CServerTIEnum::Discover() {
  if (*discovering_) return;  // one run at a time
  if (discovery_.joinable()) discovery_.join();  // the previous run, ended
  *discovering_ = true;
  std::string program = Settings().installFolder + "/" + kDiscoveryProgram;
  discovery_ = std::thread(RunDiscovery, Handle(), program, discovering_);
}
