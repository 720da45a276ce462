// The server node's reports: each runs one report operation of the server's root
// organization on a worker thread of its own; the UI thread waits for them, then
// joins the XML files of those that succeeded into one document.
#pragma once

#include <string>
#include <vector>

#include "peers/console/dialogs/reports/report_kind.h"
#include "peers/console/objectmodel/sfc_org_node.h"

// The node name that stands for the whole server in a report request.
extern const char kWholeServerNode[];

// One report and its result record. The worker writes only the result fields; the
// UI thread reads them after the join.
struct ServerReportJob {
  ReportKind kind = ReportKind::kOrganization;
  SFCReportOptions options;
  bool ok = false;
  std::string xmlFile;  // GetLastReportXMLFile after success
  std::string error;    // the object model's last error after a failure
};

// Calls the report operation of `kind` on `root` for the whole server. 1 or 0.
int DoServerReport(SFCOrganization& root, ReportKind kind, const SFCReportOptions& options);

// Runs every job on a thread of its own and returns when all have ended, having
// waited for them in rounds of 3000 ms per thread until no wait timed out. `root`
// must stay alive until then.
void RunReportJobs(SFCOrganization& root, std::vector<ServerReportJob>& jobs);

// Appends the files of the successful jobs after the first to the first one
// (SFCServer::sfcxmlcat) and removes them. The first file's path; "" when no job
// succeeded, or when a join failed (then `error` holds why).
std::string JoinReportFiles(const std::vector<ServerReportJob>& jobs, std::string& error);
