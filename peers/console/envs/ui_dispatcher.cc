/*
 * Keeps the process-wide UI dispatcher in an atomic pointer that any thread can read.
 */
#include "peers/console/envs/ui_dispatcher.h"

#include <atomic>

namespace {

std::atomic<IUiDispatcher*> g_dispatcher{nullptr};

}  // namespace

void SetUiDispatcher(IUiDispatcher* dispatcher) { g_dispatcher = dispatcher; }

IUiDispatcher* GetUiDispatcher() { return g_dispatcher.load(); }
