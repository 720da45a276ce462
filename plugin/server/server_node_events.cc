// The server node's share of the server's events: what it relays to the nodes below,
// what it queues while another event is current, and the lost connection.
#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/ui_queue.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/server/server_node.h"
#include "plugin/server/server_resources.h"

namespace {
constexpr unsigned kStateEvent = 1;  // the node's "event being shown" state flag
}  // namespace

int CServerTI::OnEventText(int event, const std::string& text) {
  // The organization tree is being read: the event is offered again later.
  if (loadingTree_) return 0;
  if (event == CServerEventState::kConnectionLost) {
    ConnectionLost();
    return 1;
  }
  if (events_.IsIdle()) {
    ClearState(kStateEvent);
    events_.MakeCurrent(event, text);
    Relay(event, text);
    Redraw();
    return 1;
  }
  switch (events_.Queue(event, text)) {
    case CServerEventState::Queued::kRefused: return 0;
    case CServerEventState::Queued::kQueuedQuietly: return 1;
    default: Redraw(); return 1;
  }
}

void CServerTI::OnEvent(int event) {
  if (event == CServerEventState::kConnectionLost) {
    ConnectionLost();
  } else {
    OnEventText(event, "");
  }
}

void CServerTI::ConnectionLost() {
  connectionLost_ = true;
  for (size_t i = 0; i < ChildCount(); ++i) Child(i)->SetInvalid();
  Redraw();
}

void CServerTI::Relay(int event, const std::string& text) {
  if (!env_) return;
  if (text.empty()) {
    env_->NotifySubscribers(event);
  } else {
    env_->NotifySubscribers(event, text);
  }
}

void CServerTI::Redraw() {
  SetInvalid();
  InvokeRefresh();
  OstrelUiPoster* poster = OstrelGetUiPoster();
  if (refreshPosted_ || !poster) return;
  unsigned long handle = Handle();
  // The node may be gone when the task runs: it is found again by its handle.
  refreshPosted_ = poster->Post([handle] {
    if (auto* node = dynamic_cast<CServerTI*>(OstrelConsole::FindHandle(handle))) {
      node->refreshPosted_ = false;
      node->Refresh();
    }
  });
}

int CServerTI::Refresh() {
  if (connectionLost_) {
    // Cleared first: the box below lets other tasks run, a second Refresh among them.
    connectionLost_ = false;
    if (connected_) {
      OstrelMessageBox(ServerText(kIdsConnectionLost, host_),
                       PluginString(kIdsConnectionLostCaption), MB_OK | MB_ICONERROR);
    }
    Disconnect();
    ClearState(kChildrenBuilt);
    if (!loadChildrenAtConnect_ && GetParent()) {
      GetParent()->SetInvalid();
      GetParent()->SetListInvalid();
    }
    SetInvalid();
    SetListInvalid();
    InvokeRefresh();
  }
  if (events_.TakeNext()) {
    // An event that waited reaches the nodes below now, as it would have while idle.
    Relay(events_.Current(), events_.CurrentText());
    Redraw();
  } else {
    // Flag 2 (children wanted) is the host's: cleared only once the children exist.
    unsigned flags = kStateEvent;
    if (GetState() & kChildrenBuilt) flags |= kChildrenWanted;
    ClearState(flags);
  }
  return 1;
}
