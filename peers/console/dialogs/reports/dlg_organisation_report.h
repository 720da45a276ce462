// CDlgOrganisationReport: the options of a report on the whole server: which dates it
// covers and, by report, whether changed files (`showFiles`) or logons (`showlogins`)
// are listed one by one, or which file sizes the storage report counts (`range`).
#pragma once

#include <string>

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/dialogs/reports/report_kind.h"
#include "peers/console/host/dialog.h"
#include "peers/console/objectmodel/sfc_org_node.h"

class QORVDLGS_API CDlgOrganisationReport : public COstrelDialog {
 public:
  enum : int {
    kTemplateId = 21102,
    kCtlTitle = 1001, kCtlDates = 1010, kCtlFrom = 1012, kCtlTo = 1014, kCtlShowFiles = 1015,
    kCtlShowLogins = 1016, kCtlRange = 1018, kCtlSizeMin = 1020, kCtlSizeMax = 1022,
  };
  // Date choices (kCtlDates) and size choices (kCtlRange), as the server takes them.
  enum : int { kAllDates = 0, kLastQuarter = 1, kLastYear = 2, kBetweenDates = 3 };
  enum : int { kAllSizes = 0, kAtLeast = 1, kAtMost = 2, kBetween = 3 };
  // Messages of refused input.
  enum : int { kIdsBadDates = 21151, kIdsBadSizes = 21152 };

  // Shows the options that apply to `kind`. Construct it inside the plug-in's
  // OstrelResourceStack (template and titles come from its resource file).
  explicit CDlgOrganisationReport(ReportKind kind);

  // The answers, valid after DoModal returned IDOK.
  int dateRange = kAllDates;
  std::string startDate, endDate;  // "%d,%m,%Y"; empty unless kBetweenDates
  bool showFiles = false;          // changed-files report: every file, not totals
  bool showlogins = false;         // activity and applications reports: every logon
  int range = kAllSizes;           // storage report
  int sizeMin = 0, sizeMax = 0;    // megabytes, for `range`

  // The answers as the object model's report call takes them.
  SFCReportOptions GetOptions() const;
  ReportKind GetKind() const { return kind_; }

  bool OnInitDialog() override;
  void OnChange(int id) override;
  // Refuses a date range whose dates are missing or reversed, and a size range whose
  // smallest size is above its largest (message box; the dialog stays open).
  void OnOK() override;

 private:
  void EnableRanges();

  ReportKind kind_;
};

// "YYYY-MM-DD" (a date control's text) as "%d,%m,%Y". False for a text that is not a
// real calendar date.
QORVDLGS_API bool ReportDateFromIso(const std::string& iso, std::string& out);
