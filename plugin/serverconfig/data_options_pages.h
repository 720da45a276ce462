// The pages of the server's data options sheet: data protection (the tape backup
// server and its accounts), data growth (the report's schedule and size filter) and
// media management. Each reads its values from the server when it is made (inside the
// plug-in's resource stack) and writes them back in OnOK; the results of the writes
// are not checked, the sheet closes in any case.
#pragma once

#include <string>

#include "peers/console/host/property_sheet.h"
#include "peers/console/objectmodel/sfc_server_settings.h"

class SFCServer;

// Template and control ids of the three pages.
enum : int {
  IDD_DATA_PROTECTION = 24000,
  IDD_DATA_GROWTH = 24001,
  IDD_MEDIA = 24002,

  IDC_DP_TAPE_SERVER = 24100,  // editable drop-down list
  IDC_DP_TEXT2 = 24101,        // the four further texts, in their stored order
  IDC_DP_SERVER_PASSWORD = 24102,
  IDC_DP_TEXT4 = 24103,
  IDC_DP_LOCAL_PASSWORD = 24104,

  IDC_DG_DAY_FIRST = 24110,  // seven day check boxes, 24110 to 24116, Sunday first
  IDC_DG_TIME = 24117,
  IDC_DG_FIRST_VALUE = 24118,  // spin 7 to 32767
  IDC_DG_SIZE = 24119,         // spin 0 to 32767
  IDC_DG_UNIT = 24120,         // drop-down list: the stored unit, x1024, x1048576

  IDC_MEDIA_FIRST = 24130,   // at most 15 characters
  IDC_MEDIA_SECOND = 24131,  // at most 18 characters
  IDC_MEDIA_COUNT = 24132,   // spin 1 to 32767
};

class CDataProtectionOptions : public COstrelPropertyPage {
 public:
  explicit CDataProtectionOptions(SFCServer* server);
  void OnOK() override;

 private:
  SFCServer* server_;
  SFCDataProtection stored_;
};

// A size limit shown in the largest of the three units that divides it exactly.
struct SizeInUnit {
  long long value;
  int unit;  // 0 as stored, 1 multiples of 1024, 2 multiples of 1048576
};
SizeInUnit SizeForDisplay(long long stored);
// The stored size of `value` in `unit`.
long long SizeFromDisplay(long long value, int unit);
// The day set's bits as seven flags and back (bit i the i-th day).
void DaySetToFlags(int daySet, bool flags[7]);
int FlagsToDaySet(const bool flags[7]);

class CDataGrowthOptions : public COstrelPropertyPage {
 public:
  explicit CDataGrowthOptions(SFCServer* server);
  void OnChange(int id) override;
  void OnOK() override;

 private:
  SFCServer* server_;
  // The limits apply to what the user types, not to the values read at opening.
  bool initialised_ = false;
};

class CMediaOptions : public COstrelPropertyPage {
 public:
  explicit CMediaOptions(SFCServer* server);
  void OnChange(int id) override;
  void OnOK() override;

 private:
  SFCServer* server_;
};
