// The environments hand server events to the UI thread through an IUiDispatcher; in
// the console that is the host's UI queue. The host does not know the environment
// library, so the plug-in joins the two before it makes the first environment.
#pragma once

// Makes the host's UI queue the environments' dispatcher, unless one is set already.
// Idempotent; the dispatcher lives for the process. The host's journals are fed from
// then on too (journal_feed.h).
void UseHostQueueForServerEvents();
