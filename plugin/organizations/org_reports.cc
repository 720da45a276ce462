/*
 * Runs an organization report over the named nodes and opens the resulting XML file. Every kind
 * except configuration first asks for options in a modal dialog. A failed run shows the object
 * model's last error. A file that cannot be opened shows its name. Either failure returns 0.
 */
#include "plugin/organizations/org_reports.h"

#include "peers/console/dialogs/reports/dlg_organisation_report.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/serverlist/browser_check.h"

int RunNodeReport(SFCOrganization* root, ReportKind kind, const std::vector<std::string>& nodes,
                  const std::string& caption) {
  if (root == nullptr || !CheckBrowser()) return 0;
  SFCReportOptions options;
  if (kind != ReportKind::kConfiguration) {
    CDlgOrganisationReport dialog(kind);
    if (dialog.DoModal() != IDOK) return 0;
    options = dialog.GetOptions();
  }
  int ok = 0;
  {
    // The block ends the wait cursor before any message box appears.
    COstrelWaitCursor wait;
    switch (kind) {
      case ReportKind::kOrganization: ok = root->DoOrganizationReport(nodes, options); break;
      case ReportKind::kConfiguration: ok = root->DoConfigurationReport(nodes, options); break;
      case ReportKind::kChangedFiles: ok = root->DoChangedFilesReport(nodes, options); break;
      case ReportKind::kActivity: ok = root->DoActivityReport(nodes, options); break;
      case ReportKind::kMigratedFiles: ok = root->DoReport("migratedfiles", nodes, options); break;
      // Any other kind falls back to the organization report.
      default: ok = root->DoOrganizationReport(nodes, options); break;
    }
  }
  if (!ok) {
    OstrelMessageBox(SFCObject::GetLastError(), caption, MB_OK | MB_ICONERROR);
    return 0;
  }
  std::string file = root->GetLastReportXMLFile();
  // The file name is read from the root only after a successful run.
  if (!OstrelShellOpen(file)) {
    OstrelMessageBox("The report " + file + " cannot be opened.", caption, MB_OK | MB_ICONERROR);
    return 0;
  }
  return 1;
}
