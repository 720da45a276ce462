#include "peers/console/objectmodel/sfc_config_parts.h"

namespace {

// Where each pattern starts in the record: hourly (7 days, start and stop time),
// daily (7 days, time), weekly (day, time), monthly (day, time).
constexpr int kHourly = 0, kDaily = 11, kWeekly = 20, kMonthly = 23, kNewSchedule = 33;

}  // namespace

void SFCBackupOptions::GetUserNotification(int* n1, int* n2, int* n3, int* n4, int* n5,
                                           int* n6) const {
  int* out[] = {n1, n2, n3, n4, n5, n6};
  for (int i = 0; i < 6; ++i) {
    if (out[i] != nullptr) *out[i] = static_cast<int>(values_[static_cast<size_t>(7 + i)]);
  }
}

void SFCBackupOptions::SetUserNotification(int n1, int n2, int n3, int n4, int n5, int n6) {
  int in[] = {n1, n2, n3, n4, n5, n6};
  for (int i = 0; i < 6; ++i) values_[static_cast<size_t>(7 + i)] = in[i];
}

int SFCSchedules::CheckTime(int hour, int minute, const char* source) {
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) return 1;
  SetLastError("IDS_BADTIME", source);
  return 0;
}

void SFCSchedules::GetConfigHourlySchedule(int days[7], int& startHour, int& startMinute,
                                           int& stopHour, int& stopMinute) const {
  for (int i = 0; i < 7; ++i) days[i] = values_[kHourly + i];
  startHour = values_[kHourly + 7];
  startMinute = values_[kHourly + 8];
  stopHour = values_[kHourly + 9];
  stopMinute = values_[kHourly + 10];
}

int SFCSchedules::SetConfigHourlySchedule(const int days[7], int startHour, int startMinute,
                                          int stopHour, int stopMinute) {
  const char* source = "SFCSchedules::SetConfigHourlySchedule";
  if (!CheckTime(startHour, startMinute, source) || !CheckTime(stopHour, stopMinute, source)) {
    return 0;
  }
  for (int i = 0; i < 7; ++i) values_[kHourly + i] = days[i] != 0 ? 1 : 0;
  values_[kHourly + 7] = startHour;
  values_[kHourly + 8] = startMinute;
  values_[kHourly + 9] = stopHour;
  values_[kHourly + 10] = stopMinute;
  return 1;
}

void SFCSchedules::GetConfigDailySchedule(int days[7], int& hour, int& minute) const {
  for (int i = 0; i < 7; ++i) days[i] = values_[kDaily + i];
  hour = values_[kDaily + 7];
  minute = values_[kDaily + 8];
}

int SFCSchedules::SetConfigDailySchedule(const int days[7], int hour, int minute) {
  if (!CheckTime(hour, minute, "SFCSchedules::SetConfigDailySchedule")) return 0;
  for (int i = 0; i < 7; ++i) values_[kDaily + i] = days[i] != 0 ? 1 : 0;
  values_[kDaily + 7] = hour;
  values_[kDaily + 8] = minute;
  return 1;
}

void SFCSchedules::GetConfigWeeklySchedule(int& day, int& hour, int& minute) const {
  day = values_[kWeekly];
  hour = values_[kWeekly + 1];
  minute = values_[kWeekly + 2];
}

int SFCSchedules::SetConfigWeeklySchedule(int day, int hour, int minute) {
  const char* source = "SFCSchedules::SetConfigWeeklySchedule";
  if (day < 0 || day > 6) {
    SetLastError("IDS_BADDAY", source);
    return 0;
  }
  if (!CheckTime(hour, minute, source)) return 0;
  values_[kWeekly] = day;
  values_[kWeekly + 1] = hour;
  values_[kWeekly + 2] = minute;
  return 1;
}

void SFCSchedules::GetConfigMonthlySchedule(int& day, int& hour, int& minute) const {
  day = values_[kMonthly];
  hour = values_[kMonthly + 1];
  minute = values_[kMonthly + 2];
}

int SFCSchedules::SetConfigMonthlySchedule(int day, int hour, int minute) {
  const char* source = "SFCSchedules::SetConfigMonthlySchedule";
  if (day < 1 || day > 31) {
    SetLastError("IDS_BADDAY", source);
    return 0;
  }
  if (!CheckTime(hour, minute, source)) return 0;
  values_[kMonthly] = day;
  values_[kMonthly + 1] = hour;
  values_[kMonthly + 2] = minute;
  return 1;
}

void SFCSchedules::GetNewSchedule(int& kind, int& v1, int& v2) const {
  kind = values_[kNewSchedule];
  v1 = values_[kNewSchedule + 1];
  v2 = values_[kNewSchedule + 2];
}
