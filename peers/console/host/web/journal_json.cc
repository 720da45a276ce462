/*
 * Turns journal records into JSON objects with one key per record field, and wraps the session's
 * event history or, for any other request, the audit file's records in an {"entries": [...]}
 * object.
 */
#include "peers/console/host/web/journal_json.h"

using nlohmann::json;

json OstrelEventJson(const OstrelEventRecord& r) {
  return {{"time", r.time}, {"server", r.server}, {"code", r.code}, {"event", r.event},
          {"text", r.text}};
}

json OstrelAuditJson(const OstrelAuditRecord& r) {
  return {{"time", r.time},     {"user", r.user},     {"login", r.login},
          {"server", r.server}, {"action", r.action}, {"object", r.object},
          {"old", r.oldValue},  {"new", r.newValue}};
}

json OstrelJournalJson(const std::string& op) {
  json entries = json::array();
  if (op == "history") {
    for (const OstrelEventRecord& r : OstrelEventHistory()) entries.push_back(OstrelEventJson(r));
  } else {
    for (const OstrelAuditRecord& r : OstrelReadAudit()) entries.push_back(OstrelAuditJson(r));
  }
  return {{"entries", std::move(entries)}};
}
