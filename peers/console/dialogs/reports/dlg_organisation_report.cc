/*
 * Collects a server report's options. OnInitDialog shows the controls that the report kind uses
 * and sets a default date range. OnChange and EnableRanges keep the date and size fields enabled
 * only for the choices that use them. OnOK checks the input before copying it into the public
 * answer fields, which GetOptions then packs for the object model, while ParseIso and IsoDate
 * convert between the date controls' text and struct tm.
 */
#include "peers/console/dialogs/reports/dlg_organisation_report.h"

#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"

namespace {

// Accepts only "YYYY-MM-DD" with nothing after it, since a trailing character makes sscanf fill
// four fields, not three. Empty text gives EOF, and "1,12,2026" stops at the comma after one
// field, so both are refused.
bool ParseIso(const std::string& iso, std::tm& out) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(iso.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;  // noon: no daylight-saving shift moves it to another day
  // -1 lets mktime decide from the local rules whether daylight saving applies on that day.
  t.tm_isdst = -1;
  std::tm normalized = t;
  if (std::mktime(&normalized) == -1) return false;
  // mktime carries 31 April over to 1 May: a date that moved was not a real one.
  if (normalized.tm_year != t.tm_year || normalized.tm_mon != t.tm_mon ||
      normalized.tm_mday != t.tm_mday) {
    return false;
  }
  // The normalized copy also carries the fields that mktime filled in, such as the weekday.
  out = normalized;
  return true;
}

std::string IsoDate(const std::tm& t) {
  // Sixteen bytes hold the ten characters of a four-digit-year date and its terminator.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &t);
  return text;
}

}  // namespace

bool ReportDateFromIso(const std::string& iso, std::string& out) {
  std::tm t{};
  // Parses rather than reformatting the text, so a date that is not real, such as 2026-04-31,
  // fails here too; 2026-12-01 becomes "01,12,2026".
  if (!ParseIso(iso, t)) return false;
  char text[16];
  std::strftime(text, sizeof text, "%d,%m,%Y", &t);
  out = text;
  return true;
}

CDlgOrganisationReport::CDlgOrganisationReport(ReportKind kind)
    : COstrelDialog(kTemplateId), kind_(kind) {}

bool CDlgOrganisationReport::OnInitDialog() {
  SetText(kCtlTitle, OstrelLoadString(kIdsReportTitleBase + static_cast<int>(kind_)));
  // The date range starts as the month up to today.
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // Stepping tm_mon back and letting mktime normalize handles the year turn: 15 January 2026 gives
  // tm_mon -1, which becomes 15 December 2025.
  std::tm monthAgo = today;
  monthAgo.tm_mon -= 1;
  monthAgo.tm_isdst = -1;
  std::mktime(&monthAgo);
  // The date choice, checks and size values start from the public fields, so answers set before
  // DoModal are shown.
  SetNumber(kCtlDates, dateRange);
  SetText(kCtlFrom, IsoDate(monthAgo));
  SetText(kCtlTo, IsoDate(today));
  SetCheck(kCtlShowFiles, showFiles);
  SetCheck(kCtlShowLogins, showlogins);
  SetNumber(kCtlRange, range);
  SetNumber(kCtlSizeMin, sizeMin);
  SetNumber(kCtlSizeMax, sizeMax);

  bool files = kind_ == ReportKind::kChangedFiles;
  bool logins = kind_ == ReportKind::kActivity || kind_ == ReportKind::kApplications;
  bool sizes = kind_ == ReportKind::kServerStorage;
  Show(kCtlShowFiles, files);
  Show(kCtlShowLogins, logins);
  // Each size control is shown or hidden together with the control whose id is one below it.
  for (int id : std::initializer_list<int>{kCtlRange - 1, kCtlRange, kCtlSizeMin - 1, kCtlSizeMin, kCtlSizeMax - 1,
                 kCtlSizeMax}) {
    Show(id, sizes);
  }
  // Runs after the choices are set, so the enabled state matches them.
  EnableRanges();
  return true;
}

void CDlgOrganisationReport::OnChange(int id) {
  if (id == kCtlDates || id == kCtlRange) EnableRanges();
}

void CDlgOrganisationReport::EnableRanges() {
  // An unreadable choice counts as kAllDates or kAllSizes, which disables the fields.
  bool between = GetNumber(kCtlDates, kAllDates) == kBetweenDates;
  Enable(kCtlFrom, between);
  Enable(kCtlTo, between);
  int sizes = GetNumber(kCtlRange, kAllSizes);
  Enable(kCtlSizeMin, sizes == kAtLeast || sizes == kBetween);
  Enable(kCtlSizeMax, sizes == kAtMost || sizes == kBetween);
}

void CDlgOrganisationReport::OnOK() {
  int dates = GetNumber(kCtlDates, kAllDates);
  // A choice outside 0..3 is taken as kAllDates.
  if (dates < kAllDates || dates > kBetweenDates) dates = kAllDates;
  std::string start, end;
  if (dates == kBetweenDates) {
    std::tm from{}, to{};
    // Both dates must parse and the first may not come after the second; mktime compares the noon
    // times, so a one-day range with equal dates passes.
    bool valid = ParseIso(GetText(kCtlFrom), from) && ParseIso(GetText(kCtlTo), to) &&
                 std::mktime(&from) <= std::mktime(&to);
    if (!valid || !ReportDateFromIso(GetText(kCtlFrom), start) ||
        !ReportDateFromIso(GetText(kCtlTo), end)) {
      OstrelMessageBox(OstrelLoadString(kIdsBadDates), Caption(), MB_OK | MB_ICONWARNING);
      return;
    }
  }
  // For any report but server storage the sizes stay kAllSizes, 0 and 0, whatever the hidden
  // controls hold.
  int sizes = kAllSizes, smallest = 0, largest = 0;
  if (kind_ == ReportKind::kServerStorage) {
    sizes = GetNumber(kCtlRange, kAllSizes);
    if (sizes < kAllSizes || sizes > kBetween) sizes = kAllSizes;
    smallest = GetNumber(kCtlSizeMin, 0);
    largest = GetNumber(kCtlSizeMax, 0);
    // A negative size is refused for any size choice, smallest above largest only for kBetween, so
    // kAtLeast with a smaller leftover maximum passes.
    if (smallest < 0 || largest < 0 || (sizes == kBetween && smallest > largest)) {
      OstrelMessageBox(OstrelLoadString(kIdsBadSizes), Caption(), MB_OK | MB_ICONWARNING);
      return;
    }
  }
  // The answers change only here, after every check passed, so a refused OK leaves them as they
  // were.
  dateRange = dates;
  startDate = start;
  endDate = end;
  // A check box of another report is ignored even if it is set.
  showFiles = kind_ == ReportKind::kChangedFiles && GetCheck(kCtlShowFiles);
  showlogins = (kind_ == ReportKind::kActivity || kind_ == ReportKind::kApplications) &&
               GetCheck(kCtlShowLogins);
  range = sizes;
  sizeMin = smallest;
  sizeMax = largest;
  EndDialog(IDOK);
}

SFCReportOptions CDlgOrganisationReport::GetOptions() const {
  SFCReportOptions options;
  // Either per-item list raises the detail level to 1; otherwise the report gives totals only,
  // level 0.
  options.detailLevel = showFiles || showlogins ? 1 : 0;
  options.sizeRange = range;
  options.sizeMin = sizeMin;
  options.sizeMax = sizeMax;
  options.dateRange = dateRange;
  options.startDate = startDate;
  options.endDate = endDate;
  return options;
}
