#include "plugin/server/env_dispatcher.h"

#include "peers/console/envs/ui_dispatcher.h"
#include "peers/console/host/ui_queue.h"
#include "plugin/server/journal_feed.h"

namespace {

class HostQueueDispatcher : public IUiDispatcher {
 public:
  // The host's poster is looked up per task: a test may run several hosts in turn.
  bool Post(std::function<void()> task) override {
    OstrelUiPoster* poster = OstrelGetUiPoster();
    return poster && poster->Post(std::move(task));
  }
};

}  // namespace

void UseHostQueueForServerEvents() {
  FeedHostJournals();
  if (GetUiDispatcher()) return;
  static HostQueueDispatcher* dispatcher = new HostQueueDispatcher;  // never destroyed
  SetUiDispatcher(dispatcher);
}
