/*
 * Reads and writes fields of configuration records that are held as flat arrays: backup
 * notification values, schedule patterns, and client connection preferences with network
 * throttling. Getters copy values out and setters copy them in. Where days, times or the
 * connection type are checked, a refused value sets the last error and leaves the record
 * unchanged. None of these methods talks to the server.
 */
#include "peers/console/objectmodel/sfc_config_parts.h"

namespace {

// Where each pattern starts in the record: hourly (7 days, start and stop time),
// daily (7 days, time), weekly (day, time), monthly (day, time).
constexpr int kHourly = 0, kDaily = 11, kWeekly = 20, kMonthly = 23, kNewSchedule = 33;

}  // namespace

// The six notification values sit at 7 to 12 of values_; a null pointer skips that value.
void SFCBackupOptions::GetUserNotification(int* n1, int* n2, int* n3, int* n4, int* n5,
                                           int* n6) const {
  int* out[] = {n1, n2, n3, n4, n5, n6};
  for (int i = 0; i < 6; ++i) {
    if (out[i] != nullptr) *out[i] = static_cast<int>(values_[static_cast<size_t>(7 + i)]);
  }
}

// All six values are stored at 7 to 12 without any check.
void SFCBackupOptions::SetUserNotification(int n1, int n2, int n3, int n4, int n5, int n6) {
  int in[] = {n1, n2, n3, n4, n5, n6};
  for (int i = 0; i < 6; ++i) values_[static_cast<size_t>(7 + i)] = in[i];
}

// Accepts hours 0 to 23 and minutes 0 to 59; anything else gives IDS_BADTIME credited to `source`,
// and 0.
int SFCSchedules::CheckTime(int hour, int minute, const char* source) {
  if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) return 1;
  SetLastError("IDS_BADTIME", source);
  return 0;
}

// The hourly pattern holds seven day flags at 0 to 6, then start hour, start minute, stop hour and
// stop minute at 7 to 10.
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
  // Both times are checked before any field changes; the stop time is not compared with the start
  // time.
  if (!CheckTime(startHour, startMinute, source) || !CheckTime(stopHour, stopMinute, source)) {
    return 0;
  }
  // Day flags are stored as 0 or 1 only, so input flags {0, 5, 0, ...} become {0, 1, 0, ...}.
  for (int i = 0; i < 7; ++i) values_[kHourly + i] = days[i] != 0 ? 1 : 0;
  values_[kHourly + 7] = startHour;
  values_[kHourly + 8] = startMinute;
  values_[kHourly + 9] = stopHour;
  values_[kHourly + 10] = stopMinute;
  return 1;
}

// The daily pattern occupies 11 to 19: seven day flags, then hour and minute.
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

// The weekly day runs from 0 to 6 and is checked before the time; day, hour and minute occupy 20
// to 22.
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

// The monthly day runs from 1 to 31 whatever the month; day, hour and minute occupy 23 to 25.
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

// Three values read unchecked from position 33 onward.
void SFCSchedules::GetNewSchedule(int& kind, int& v1, int& v2) const {
  kind = values_[kNewSchedule];
  v1 = values_[kNewSchedule + 1];
  v2 = values_[kNewSchedule + 2];
}

// Only values from kModem to kTcpIp inclusive are accepted, and they are stored at ints_[kType].
int SFCClientConnectionPreferences::SetType(int type) {
  if (type < kModem || type > kTcpIp) {
    SetLastError("IDS_BADINDEX", "SFCClientConnectionPreferences::SetType");
    return 0;
  }
  ints_[kType] = type;
  return 1;
}

// Texts: 0 file path, 1 server name, 2-4 modem, 5-7 TCP/IP.
void SFCClientConnectionPreferences::GetTCPIPConnectionProperties(std::string& t1, std::string& t2,
                                                                  int& i3, int& i4,
                                                                  std::string& t5) const {
  t1 = texts_[5];
  t2 = texts_[6];
  // The TCP/IP integers sit at ints 5 and 6, after the file interval at 0 and the four modem
  // integers at 1 to 4.
  i3 = ints_[5];
  i4 = ints_[6];
  t5 = texts_[7];
}

void SFCClientConnectionPreferences::SetTCPIPConnectionProperties(const std::string& t1,
                                                                  const std::string& t2, int i3,
                                                                  int i4, const std::string& t5) {
  texts_[5] = t1;
  texts_[6] = t2;
  ints_[5] = i3;
  ints_[6] = i4;
  texts_[7] = t5;
}

void SFCClientConnectionPreferences::GetModemConnectionProperties(std::string& t1, std::string& t2,
                                                                  int& i3, int& i4,
                                                                  std::string& t5, int& i6,
                                                                  int& i7) const {
  t1 = texts_[2];
  t2 = texts_[3];
  i3 = ints_[1];
  i4 = ints_[2];
  t5 = texts_[4];
  i6 = ints_[3];
  i7 = ints_[4];
}

void SFCClientConnectionPreferences::SetModemConnectionProperties(const std::string& t1,
                                                                  const std::string& t2, int i3,
                                                                  int i4, const std::string& t5,
                                                                  int i6, int i7) {
  texts_[2] = t1;
  texts_[3] = t2;
  ints_[1] = i3;
  ints_[2] = i4;
  texts_[4] = t5;
  ints_[3] = i6;
  ints_[4] = i7;
}

void SFCClientConnectionPreferences::GetFileConnectionProperties(std::string& path,
                                                                 int& interval) const {
  path = texts_[0];
  interval = ints_[0];
}

void SFCClientConnectionPreferences::SetFileConnectionProperties(const std::string& path,
                                                                 int interval) {
  texts_[0] = path;
  ints_[0] = interval;
}

// Four values read from kAuto onward; the setter below stores them without checks.
void SFCClientConnectionPreferences::GetAutoTCPIP(int& a1, int& a2, int& a3, int& a4) const {
  a1 = ints_[kAuto];
  a2 = ints_[kAuto + 1];
  a3 = ints_[kAuto + 2];
  a4 = ints_[kAuto + 3];
}

void SFCClientConnectionPreferences::SetAutoTCPIP(int a1, int a2, int a3, int a4) {
  ints_[kAuto] = a1;
  ints_[kAuto + 1] = a2;
  ints_[kAuto + 2] = a3;
  ints_[kAuto + 3] = a4;
}

// Copies every element of throttling_ into `values` unchanged and returns 1.
int SFCClientConnectionPreferences::GetNetworkThrottlingProperties(int values[9]) const {
  for (size_t i = 0; i < throttling_.size(); ++i) values[i] = throttling_[i];
  return 1;
}

void SFCClientConnectionPreferences::SetNetworkThrottlingProperties(const int values[9]) {
  for (size_t i = 0; i < throttling_.size(); ++i) throttling_[i] = values[i];
}

// Decodes the stored layout: a day mask at 0, share at 1, start and end hours at 2 and 3, start
// minute at 4, transfer size at 5, end minute at 6, block size at 7, and the eighth flag at 8.
int SFCClientConnectionPreferences::GetNetworkThrottlingProperties(int flags[8], int& start,
                                                                  int& end, int& share,
                                                                  unsigned& transferMB,
                                                                  unsigned& blockKB) const {
  // Bit i of the mask gives day flag i, so a mask of 5 gives flags 1, 0, 1, 0, 0, 0, 0.
  for (int i = 0; i < 7; ++i) flags[i] = (throttling_[0] >> i) & 1;
  flags[7] = throttling_[8];
  share = throttling_[1];
  // Hour and minute are stored apart and come back as minutes after midnight: hour 8 with minute
  // 30 gives 510.
  start = throttling_[2] * 60 + throttling_[4];
  end = throttling_[3] * 60 + throttling_[6];
  transferMB = static_cast<unsigned>(throttling_[5]);
  blockKB = static_cast<unsigned>(throttling_[7]);
  return 1;
}

// Inverse of the decoding getter: flags 0 to 6 are packed into one mask, flag 7 is stored as 0 or
// 1, and start and end are split into hour and minute.
void SFCClientConnectionPreferences::SetNetworkThrottlingProperties(const int flags[8], int start,
                                                                   int end, int share,
                                                                   unsigned transferMB,
                                                                   unsigned blockKB) {
  int days = 0;
  // Flags {1, 0, 1, 0, 0, 0, 0} set bits 0 and 2, giving a mask of 5.
  for (int i = 0; i < 7; ++i) days |= flags[i] != 0 ? 1 << i : 0;
  // A start of 510 is stored as hour 8 at position 2 and minute 30 at position 4; an end of 1020
  // becomes 17 at 3 and 0 at 6.
  throttling_ = {days,      share,
                 start / 60, end / 60,
                 start % 60, static_cast<int>(transferMB),
                 end % 60,   static_cast<int>(blockKB),
                 flags[7] != 0 ? 1 : 0};
}
