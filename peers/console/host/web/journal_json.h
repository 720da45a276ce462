// The console's journals as the web front end gets them: the "history" and "audit"
// requests, their pushes, and the audit trail's CSV download.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "peers/console/host/journal.h"

nlohmann::json OstrelEventJson(const OstrelEventRecord& record);
nlohmann::json OstrelAuditJson(const OstrelAuditRecord& record);

// The answer to request `op` ("history": the session's events; "audit": the audit
// file's records), oldest first, as {"entries": [...]}.
nlohmann::json OstrelJournalJson(const std::string& op);
