/*
 * Three property pages edit the server's data settings through SFCServer. Each constructor reads
 * the stored settings and fills its controls, and each OnOK reads the controls back and writes
 * them in one set call. The data growth page turns stored texts into controls and back: a day bit
 * set becomes seven check boxes, hour and minute become "HH:MM", and the size limit becomes a
 * value and a unit. Its OnChange enforces minimums only after construction. The media page filters
 * names as they are typed and upper-cases them on OK.
 */
#include "plugin/serverconfig/data_options_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "peers/console/objectmodel/sfc_server.h"

namespace {

constexpr long long kKilo = 1024;
constexpr long long kMega = 1048576;
constexpr size_t kMediaFirstMax = 15;
constexpr size_t kMediaSecondMax = 18;

// Only a fully parsed base-10 number counts: "12" gives 12, while "", "12a" and "x" give
// `fallback`.
long long ToNumber(const std::string& text, long long fallback = 0) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  return text.empty() || *end != '\0' ? fallback : value;
}

// "%" and "\" are not allowed in a media name; `limit` characters at most.
std::string CleanMediaName(const std::string& text, size_t limit) {
  std::string clean;
  for (char c : text) {
    if (c != '%' && c != '\\') clean += c;
  }
  // Removal happens before the cut, so `limit` counts kept characters: "ab%cd" with limit 3 gives
  // "abc".
  if (clean.size() > limit) clean.resize(limit);
  return clean;
}

}  // namespace

// ---- Data protection

CDataProtectionOptions::CDataProtectionOptions(SFCServer* server)
    : COstrelPropertyPage(IDD_DATA_PROTECTION), server_(server) {
  server_->GetDataProtectionSecurityData(stored_);
  std::vector<std::string> names;
  server_->GetMerovantServers(names);
  // The list items are the server names; the stored tape server is then set as the control's text.
  SetItems(IDC_DP_TAPE_SERVER, names);
  SetText(IDC_DP_TAPE_SERVER, stored_.tapeServer);
  SetText(IDC_DP_TEXT2, stored_.text2);
  SetText(IDC_DP_SERVER_PASSWORD, stored_.serverPassword);
  SetText(IDC_DP_TEXT4, stored_.text4);
  SetText(IDC_DP_LOCAL_PASSWORD, stored_.localPassword);
}

void CDataProtectionOptions::OnOK() {
  // The aggregate's field order is the control order used in the constructor: tape server, text 2,
  // server password, text 4, local password.
  SFCDataProtection values{GetText(IDC_DP_TAPE_SERVER), GetText(IDC_DP_TEXT2),
                           GetText(IDC_DP_SERVER_PASSWORD), GetText(IDC_DP_TEXT4),
                           GetText(IDC_DP_LOCAL_PASSWORD)};
  server_->SetDataProtectionSecurityData(values);
}

// ---- Data growth

SizeInUnit SizeForDisplay(long long stored) {
  // The largest unit that divides exactly wins: 3145728 gives {3, 2}, 2048 gives {2, 1}, and 1500
  // or 0 give {1500, 0} and {0, 0}.
  if (stored >= kMega && stored % kMega == 0) return {stored / kMega, 2};
  if (stored >= kKilo && stored % kKilo == 0) return {stored / kKilo, 1};
  return {stored, 0};
}

long long SizeFromDisplay(long long value, int unit) {
  // Any unit other than 1 or 2 returns the value unchanged; 3 in unit 2 gives 3145728.
  if (unit == 2) return value * kMega;
  if (unit == 1) return value * kKilo;
  return value;
}

void DaySetToFlags(int daySet, bool flags[7]) {
  // Only the low seven bits are read; 5 sets flags 0 and 2 and clears the rest.
  for (int i = 0; i < 7; ++i) flags[i] = (daySet >> i) & 1;
}

int FlagsToDaySet(const bool flags[7]) {
  int daySet = 0;
  // This is the inverse of DaySetToFlags: flags 0 and 2 give 5.
  for (int i = 0; i < 7; ++i) daySet |= flags[i] ? 1 << i : 0;
  return daySet;
}

CDataGrowthOptions::CDataGrowthOptions(SFCServer* server)
    : COstrelPropertyPage(IDD_DATA_GROWTH), server_(server) {
  SFCDataGrowth stored;
  server_->GetDataGrowthScheduleAndFilter(stored);
  bool flags[7];
  // An unparsable days text gives 0, so no box is checked.
  DaySetToFlags(static_cast<int>(ToNumber(stored.days)), flags);
  for (int i = 0; i < 7; ++i) SetCheck(IDC_DG_DAY_FIRST + i, flags[i]);
  char time[16];
  // The clamps keep both parts in range; an hour of "25" shows as 23, and an unparsable minute
  // shows as 00.
  std::snprintf(time, sizeof time, "%02d:%02d",
                static_cast<int>(std::clamp<long long>(ToNumber(stored.hour), 0, 23)),
                static_cast<int>(std::clamp<long long>(ToNumber(stored.minute), 0, 59)));
  SetText(IDC_DG_TIME, time);
  SetText(IDC_DG_FIRST_VALUE, stored.first);
  SizeInUnit size = SizeForDisplay(ToNumber(stored.sizeLimit));
  SetNumber(IDC_DG_SIZE, static_cast<int>(size.value));
  SetNumber(IDC_DG_UNIT, size.unit);
  // OnChange returns early until this is set, so the values written above are shown as stored even
  // when they are below the minimums.
  initialised_ = true;
}

void CDataGrowthOptions::OnChange(int id) {
  if (!initialised_) return;
  // Any value at or below 7 is rewritten as "7", including text that does not parse.
  if (id == IDC_DG_FIRST_VALUE && GetNumber(IDC_DG_FIRST_VALUE, 0) <= 7) {
    SetText(IDC_DG_FIRST_VALUE, "7");
  }
  // Only the stored unit (0) has a floor: 500 in unit 0 becomes 1000, while 500 in unit 1 is kept.
  if ((id == IDC_DG_SIZE || id == IDC_DG_UNIT) && GetNumber(IDC_DG_UNIT, 0) == 0 &&
      GetNumber(IDC_DG_SIZE, 0) < 1001) {
    SetText(IDC_DG_SIZE, "1000");
  }
}

void CDataGrowthOptions::OnOK() {
  bool flags[7];
  for (int i = 0; i < 7; ++i) flags[i] = GetCheck(IDC_DG_DAY_FIRST + i);
  std::string time = GetText(IDC_DG_TIME);
  int hour = 0, minute = 0;
  // Fields that fail to parse stay 0: "7:5" gives 7 and 5, and "abc" gives 0 and 0.
  std::sscanf(time.c_str(), "%d:%d", &hour, &minute);
  // Here 2 in unit 1 is stored as 2048.
  long long size = SizeFromDisplay(GetNumber(IDC_DG_SIZE, 0), GetNumber(IDC_DG_UNIT, 0));
  // The unparsable fallbacks are 7 for the first value; the order is first value, size, days,
  // hour, minute.
  SFCDataGrowth values{std::to_string(GetNumber(IDC_DG_FIRST_VALUE, 7)), std::to_string(size),
                       std::to_string(FlagsToDaySet(flags)), std::to_string(hour),
                       std::to_string(minute)};
  server_->SetDataGrowthScheduleAndFilter(values);
}

// ---- Media

CMediaOptions::CMediaOptions(SFCServer* server) : COstrelPropertyPage(IDD_MEDIA), server_(server) {
  SFCMediaManagement stored;
  server_->GetMediaManagementOptions(stored);
  SetText(IDC_MEDIA_FIRST, stored.first);
  SetText(IDC_MEDIA_SECOND, stored.second);
  SetText(IDC_MEDIA_COUNT, stored.count);
}

void CMediaOptions::OnChange(int id) {
  if (id == IDC_MEDIA_FIRST || id == IDC_MEDIA_SECOND) {
    // The first name may have at most 15 characters and the second at most 18.
    size_t limit = id == IDC_MEDIA_FIRST ? kMediaFirstMax : kMediaSecondMax;
    std::string clean = CleanMediaName(GetText(id), limit);
    // The text is written back only when characters were removed or cut.
    if (clean != GetText(id)) SetText(id, clean);
  }
}

void CMediaOptions::OnOK() {
  auto upper = [](std::string text) {
    // The unsigned char cast keeps toupper defined for characters with the high bit set.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  SFCMediaManagement values{upper(GetText(IDC_MEDIA_FIRST)), upper(GetText(IDC_MEDIA_SECOND)),
                            std::to_string(GetNumber(IDC_MEDIA_COUNT, 1))};
  server_->SetMediaManagementOptions(values);
}
