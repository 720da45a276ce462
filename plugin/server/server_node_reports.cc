// The server node's report commands: options, worker, the joined document opened.
#include "peers/console/dialogs/reports/dlg_organisation_report.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "plugin/server/report_jobs.h"
#include "plugin/server/server_node.h"
#include "plugin/server/server_resources.h"
#include "plugin/serverlist/browser_check.h"

namespace {

// Reports whose options the user chooses first; the others cover the server as it is.
bool AsksForOptions(ReportKind kind) {
  // Configuration, hardware and analyzer reports run without the options dialog.
  return kind != ReportKind::kConfiguration && kind != ReportKind::kHardware &&
         kind != ReportKind::kAnalyzer;
}

}  // namespace

void CServerTI::RunReport(ReportKind kind) {
  if (!connected_ || !root_) return;
  OstrelResourceStack resources(GetResourceHandle());
  if (!CheckBrowser()) return;
  // A single job goes in a vector because RunReportJobs and JoinReportFiles work on lists.
  std::vector<ServerReportJob> jobs(1);
  jobs[0].kind = kind;
  if (AsksForOptions(kind)) {
    CDlgOrganisationReport options(kind);
    // Cancelling the options ends the command before any work starts.
    if (options.DoModal() != IDOK) return;
    jobs[0].options = options.GetOptions();
  }
  {
    COstrelWaitCursor wait;
    RunReportJobs(*root_, jobs);
  }
  const std::string caption = PluginString(kIdsReportCaption);
  for (const ServerReportJob& job : jobs) {
    // Each failed job gets its own box; joining is still attempted for the rest.
    if (!job.ok) OstrelMessageBox(job.error, caption, MB_OK | MB_ICONERROR);
  }
  std::string error;
  std::string document = JoinReportFiles(jobs, error);
  // A join error is shown instead of opening anything; an empty document with no error opens
  // nothing.
  if (!error.empty()) {
    OstrelMessageBox(error, caption, MB_OK | MB_ICONERROR);
  } else if (!document.empty() && !OstrelShellOpen(document)) {
    OstrelMessageBox(ServerText(kIdsReportOpenFailed, document), caption, MB_OK | MB_ICONERROR);
  }
}
