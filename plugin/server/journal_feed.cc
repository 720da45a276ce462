/*
 * Passes server events and object-model changes into the host's journals through one process-wide
 * observer object. FeedHostJournals installs it as the event observer only when none is set yet,
 * and always as the change observer.
 */
#include "plugin/server/journal_feed.h"

#include "peers/console/envs/event_observer.h"
#include "peers/console/host/journal.h"
#include "peers/console/objectmodel/sfc_audit.h"

namespace {

class HostJournals : public IEventObserver, public SFCChangeObserver {
 public:
  void OnServerEvent(const std::string& server, int event, const std::string& text) override {
    OstrelRecordServerEvent(server, event, EventName(event), text);
  }

  void OnChange(const SFCChange& change) override {
    // Copies the change field by field into the host's audit record.
    OstrelAuditRecord record;
    record.login = change.login;
    record.server = change.server;
    record.action = change.action;
    record.object = change.object;
    record.oldValue = change.oldValue;
    record.newValue = change.newValue;
    OstrelAppendAudit(std::move(record));
  }
};

}  // namespace

void FeedHostJournals() {
  static HostJournals* journals = new HostJournals;  // never destroyed
  if (GetEventObserver() == nullptr) SetEventObserver(journals);
  SFCSetChangeObserver(journals);
}
