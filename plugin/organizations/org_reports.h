// The reports of an organization and of a user: the report options, the server's report
// on the named nodes, the XML file opened with the shell.
#pragma once

#include <string>
#include <vector>

#include "peers/console/dialogs/reports/report_kind.h"

class SFCOrganization;

// Runs report `kind` on `nodes` (node names) through `root`; errors show under
// `caption`. 1 when the report was opened.
int RunNodeReport(SFCOrganization* root, ReportKind kind, const std::vector<std::string>& nodes,
                  const std::string& caption);
