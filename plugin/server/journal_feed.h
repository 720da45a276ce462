// The console host keeps a history of server events and an audit trail of changes;
// the environment library sees every event and the object model every change, but
// neither knows the host. The plug-in joins them here, once.
#pragma once

// Makes the host's journals the environments' event observer and the object model's
// change observer. Idempotent; the observers live for the process.
void FeedHostJournals();
