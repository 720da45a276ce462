/*
 * Runs server reports for an organization node. Each named report method comes from the SFC_REPORT
 * macro and calls DoReport with its own fixed type text. DoReport turns the option dates into
 * numbers, builds the node list and makes one remote report call over the connection. On success
 * it keeps the returned path in lastReport_.
 */
#include <cstdio>

#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

struct Day {
  int day = 0, month = 0, year = 0;
};

// "%d,%m,%Y" as the report dialog writes it; zeros when empty or unreadable.
Day ParseDay(const std::string& text) {
  Day d;
  if (std::sscanf(text.c_str(), "%d,%d,%d", &d.day, &d.month, &d.year) != 3) d = Day{};
  return d;
}

}  // namespace

int SFCOrganization::DoReport(const std::string& type, const std::vector<std::string>& nodes,
                              const SFCReportOptions& o) {
  // The list must end with a null pointer. Its pointers point into `nodes`' own strings, so it is
  // only valid while `nodes` is unchanged, which holds for the call below.
  std::vector<char*> list;
  for (const std::string& node : nodes) list.push_back(const_cast<char*>(node.c_str()));
  list.push_back(nullptr);
  Day start = ParseDay(o.startDate), end = ParseDay(o.endDate);
  // The server writes the report's path into this zeroed buffer. lastReport_ is only replaced when
  // the call succeeds, so a failed report keeps the previous path.
  char path[260] = {};
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsReport(cd, type.c_str(), type.c_str(), list.data(), o.detailLevel, o.sizeRange,
                     o.sizeMin, o.sizeMax, o.dateRange, start.day, start.month, start.year,
                     end.day, end.month, end.year, 0, path);
  });
  if (ok) lastReport_ = path;
  return ok;
}

// Each expansion defines a method that only passes its type text to DoReport.
#define SFC_REPORT(Method, type)                                                          \
  int SFCOrganization::Method(const std::vector<std::string>& nodes,                      \
                              const SFCReportOptions& options) {                          \
    return DoReport(type, nodes, options);                                                \
  }

SFC_REPORT(DoOrganizationReport, "organization")
SFC_REPORT(DoConfigurationReport, "configuration")
SFC_REPORT(DoChangedFilesReport, "changedfiles")
SFC_REPORT(DoActivityReport, "activity")
SFC_REPORT(DoBackupLogReport, "backuplog")
SFC_REPORT(DoServerStorageReport, "serverstorage")
SFC_REPORT(DoMessageLogReport, "messagelog")
SFC_REPORT(DoApplicationsReport, "applications")
SFC_REPORT(DoHardwareReport, "hardware")
SFC_REPORT(DoMigratedFilesReport, "migratedfiles")
SFC_REPORT(DoDataGrowthJobsReport, "datagrowthjobs")
SFC_REPORT(DoAnalyzerReport, "analyzer")
