// The parts of a user configuration: its backup and restore options, schedule record
// and asset tracking. Each holds the values read with the configuration
// (SFCUserConfiguration::Refresh) and is stored with it (SFCUserConfiguration::Save).
#pragma once

#include <array>
#include <string>

#include "peers/console/objectmodel/sfc_object.h"

class SFCUserConfiguration;

class SFC_EXPORT SFCBackupOptions : public SFCObject {
 public:
  static constexpr int kCount = 13;
  int GetDefaultBackupMethod() const { return values_[0]; }
  void SetDefaultBackupMethod(int v) { values_[0] = v; }
  long GetBackupPkgSize() const { return values_[1]; }
  void SetBackupPkgSize(long v) { values_[1] = v; }
  int GetBackupPkgSizeEnabled() const { return static_cast<int>(values_[2]); }
  void SetBackupPkgSizeEnabled(int v) { values_[2] = v; }
  int GetLowDiskSpaceLimitEnabled() const { return static_cast<int>(values_[3]); }
  void SetLowDiskSpaceLimitEnabled(int v) { values_[3] = v; }
  int GetLowDiskSpaceLimit() const { return static_cast<int>(values_[4]); }
  void SetLowDiskSpaceLimit(int v) { values_[4] = v; }
  int GetMaxFileSize() const { return static_cast<int>(values_[5]); }
  void SetMaxFileSize(int v) { values_[5] = v; }
  int GetShowIcons() const { return static_cast<int>(values_[6]); }
  void SetShowIcons(int v) { values_[6] = v; }
  // The six notification values (servers before this version keep them 0).
  void GetUserNotification(int* n1, int* n2, int* n3, int* n4, int* n5, int* n6) const;
  void SetUserNotification(int n1, int n2, int n3, int n4, int n5, int n6);

  // All thirteen in the order the server keeps them (the second is a long).
  std::array<long, kCount>& values() { return values_; }

 private:
  std::array<long, kCount> values_{};
};

class SFC_EXPORT SFCRestoreOptions : public SFCObject {
 public:
  std::string GetDefaultLocation() const { return location_; }
  void SetDefaultLocation(const std::string& location) { location_ = location; }
  int GetPromptBeforeOverwrite() const { return prompt_; }
  void SetPromptBeforeOverwrite(int prompt) { prompt_ = prompt; }

 private:
  std::string location_;
  int prompt_ = 0;
};

// The schedule record. Day flags travel in the order of the seven day check boxes.
class SFC_EXPORT SFCSchedules : public SFCObject {
 public:
  static constexpr int kCount = 37;
  void GetConfigHourlySchedule(int days[7], int& startHour, int& startMinute, int& stopHour,
                               int& stopMinute) const;
  int SetConfigHourlySchedule(const int days[7], int startHour, int startMinute, int stopHour,
                              int stopMinute);
  void GetConfigDailySchedule(int days[7], int& hour, int& minute) const;
  int SetConfigDailySchedule(const int days[7], int hour, int minute);
  void GetConfigWeeklySchedule(int& day, int& hour, int& minute) const;
  int SetConfigWeeklySchedule(int day, int hour, int minute);
  void GetConfigMonthlySchedule(int& day, int& hour, int& minute) const;
  int SetConfigMonthlySchedule(int day, int hour, int minute);
  int GetAtStartup() const { return values_[26]; }
  void SetAtStartup(int v) { values_[26] = v; }
  int GetDelayBackup() const { return values_[27]; }
  void SetDelayBackup(int v) { values_[27] = v; }
  int GetCountDownTimerEnabled() const { return values_[28]; }
  void SetCountDownTimerEnabled(int v) { values_[28] = v; }
  int GetIdleTime() const { return values_[29]; }
  void SetIdleTime(int v) { values_[29] = v; }
  int GetShowProgressEnabled() const { return values_[30]; }
  void SetShowProgressEnabled(int v) { values_[30] = v; }
  int GetCloseProgressEnabled() const { return values_[31]; }
  void SetCloseProgressEnabled(int v) { values_[31] = v; }
  int GetCloseProgressTime() const { return values_[32]; }
  void SetCloseProgressTime(int v) { values_[32] = v; }
  // The new-data schedule: its kind and two values.
  void GetNewSchedule(int& kind, int& v1, int& v2) const;

  std::array<int, kCount>& values() { return values_; }

 private:
  // Hours 0 to 23 and minutes 0 to 59, or 0 with "IDS_BADTIME" from `source`.
  static int CheckTime(int hour, int minute, const char* source);
  std::array<int, kCount> values_{};
};

class SFC_EXPORT SFCAssetTracker : public SFCObject {
 public:
  int GetCollectHardwareInfoEnabled() const { return hardware_; }
  void SetCollectHardwareInfoEnabled(int v) { hardware_ = v; }
  int GetCollectSoftwareInfoEnabled() const { return software_; }
  void SetCollectSoftwareInfoEnabled(int v) { software_ = v; }
  int GetTrackAllFilesEnabled() const { return allFiles_; }
  void SetTrackAllFilesEnabled(int v) { allFiles_ = v; }
  // The file types tracked (the server's text).
  std::string GetTrackedTypes() const { return types_; }
  void SetTrackedTypes(const std::string& types) { types_ = types; }

 private:
  friend class SFCUserConfiguration;
  std::string types_;
  int hardware_ = 0, software_ = 0, allFiles_ = 0;
};

// How the configuration's clients reach the server. The values are kept in the order
// of the server's 24 protocol fields: file (path, scan interval), server name, modem
// (7 values), TCP/IP (5 values), then the connection type, four automatic TCP/IP values,
// retry, prompt before send, response time and the auto-connect flags (bit 0 after a
// manual start, bit 1 automatically); and the 9 network throttling values.
class SFC_EXPORT SFCClientConnectionPreferences : public SFCObject {
 public:
  enum EConnectionType { kModem = 1, kSharedFolder = 2, kTcpIp = 3 };

  int GetType() const { return ints_[kType]; }
  // 1, or 0 with "IDS_BADINDEX" for a type other than 1 to 3.
  int SetType(int type);
  void GetTCPIPConnectionProperties(std::string& t1, std::string& t2, int& i3, int& i4,
                                    std::string& t5) const;
  void SetTCPIPConnectionProperties(const std::string& t1, const std::string& t2, int i3, int i4,
                                    const std::string& t5);
  void GetModemConnectionProperties(std::string& t1, std::string& t2, int& i3, int& i4,
                                    std::string& t5, int& i6, int& i7) const;
  void SetModemConnectionProperties(const std::string& t1, const std::string& t2, int i3, int i4,
                                    const std::string& t5, int i6, int i7);
  void GetFileConnectionProperties(std::string& path, int& interval) const;
  void SetFileConnectionProperties(const std::string& path, int interval);
  std::string GetServerName() const { return texts_[1]; }
  void GetAutoTCPIP(int& a1, int& a2, int& a3, int& a4) const;
  void SetAutoTCPIP(int a1, int a2, int a3, int a4);
  int GetRetry() const { return ints_[kRetry]; }
  void SetRetry(int v) { ints_[kRetry] = v; }
  int GetPromptBeforeSend() const { return ints_[kRetry + 1]; }
  void SetPromptBeforeSend(int v) { ints_[kRetry + 1] = v; }
  int GetResponseTime() const { return ints_[kRetry + 2]; }
  void SetResponseTime(int v) { ints_[kRetry + 2] = v; }
  int GetAutoConnectManual() const { return ints_[kRetry + 3] & 1; }
  int GetAutoConnectAuto() const { return (ints_[kRetry + 3] >> 1) & 1; }
  void SetAutoConnect(int manual, int automatic) {
    ints_[kRetry + 3] = (manual != 0 ? 1 : 0) | (automatic != 0 ? 2 : 0);
  }
  // The nine throttling values as the server keeps them: the day set (bit i the i-th
  // day), the share of the network in percent, start hour, end hour, start minute,
  // the largest transfer in MB, end minute, the block size in KB, and 1 when a window
  // is set. Returns 1.
  int GetNetworkThrottlingProperties(int values[9]) const;
  void SetNetworkThrottlingProperties(const int values[9]);
  // The same as the console shows them: the seven day flags and the window-set flag,
  // start and end times in minutes after midnight, the share, and the two sizes.
  int GetNetworkThrottlingProperties(int flags[8], int& start, int& end, int& share,
                                     unsigned& transferMB, unsigned& blockKB) const;
  void SetNetworkThrottlingProperties(const int flags[8], int start, int end, int share,
                                      unsigned transferMB, unsigned blockKB);
  // Opens a TCP connection to the TCP/IP address (the server name when that is
  // empty) and port (1900 when 0) from this computer, given up after 5 seconds. 1
  // when it opens, else 0 with the reason.
  int TestTCPIPConnection();
  // This console has no modems: 0 with a text that says so.
  int TestModemConnection();
  // Stores the preferences: the whole configuration they belong to is saved.
  int Save();

  // Storage order of the texts (8) and ints (16) of the protocol fields.
  std::array<std::string, 8>& texts() { return texts_; }
  std::array<int, 16>& ints() { return ints_; }
  std::array<int, 9>& throttling() { return throttling_; }

 private:
  // Indexes into ints_: file interval 0, modem 1-4, TCP/IP 5-6, type 7, automatic
  // TCP/IP 8-11, retry 12, prompt 13, response time 14, auto-connect 15.
  static constexpr size_t kType = 7, kAuto = 8, kRetry = 12;
  friend class SFCUserConfiguration;
  SFCUserConfiguration* owner_ = nullptr;
  std::array<std::string, 8> texts_;
  std::array<int, 16> ints_{};
  std::array<int, 9> throttling_{};
};
