// The reports a server node offers, in the order of its report menu.
#pragma once

enum class ReportKind : int {
  kOrganization, kConfiguration, kChangedFiles, kActivity, kApplications, kHardware,
  kServerStorage, kMigratedFiles, kDataGrowthJobs, kAnalyzer,
};
constexpr int kReportKindCount = 10;
// String resources kIdsReportTitleBase + kind hold each report's title.
constexpr int kIdsReportTitleBase = 21160;
