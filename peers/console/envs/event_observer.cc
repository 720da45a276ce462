/*
 * Keeps the process-wide event observer in an atomic pointer and maps event numbers to names, with
 * "unknown" as the fallback.
 */
#include "peers/console/envs/event_observer.h"

#include <atomic>

#include "transport/event_names.h"

namespace {
std::atomic<IEventObserver*> g_observer{nullptr};
}  // namespace

void SetEventObserver(IEventObserver* observer) { g_observer = observer; }

IEventObserver* GetEventObserver() { return g_observer.load(); }

const char* EventName(int event) {
  const char* name = nqr::EventNameOf(event);
  return name != nullptr ? name : "unknown";
}
