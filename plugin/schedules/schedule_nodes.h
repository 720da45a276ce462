// The schedules node of a configuration and its four pattern children (hourly, daily,
// weekly, monthly). The children show the record's pattern as label and value lines;
// the schedules node edits the record in the schedule sheet.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "plugin/framework/plugin_node.h"

class SFCSchedules;
class CUserConfigurationEnv;

// Texts of this part (resource ids).
enum : int {
  kIdsScheduleDayFirst = 23200,  // seven day names, 23200 to 23206, in the record's order
  kIdsScheduleStart = 23210,
  kIdsScheduleStop = 23211,
  kIdsScheduleTime = 23212,
  kIdsScheduleMonthDay = 23213,
  kIdsSchedules = 23220,
  kIdsScheduleHourly = 23221,
  kIdsScheduleDaily = 23222,
  kIdsScheduleWeekly = 23223,
  kIdsScheduleMonthly = 23224,
};
// The properties command.
constexpr int kCmdProperties = 35010;

// The seven day flags of a weekly day index: exactly the index-th set, none for an
// index outside 0 to 6.
std::array<int, 7> WeeklyDayFlags(int index);
// "HH:MM".
std::string TimeText(int hour, int minute);

// Label and value lines of a page.
using LineList = std::vector<std::pair<std::string, std::string>>;

// A pattern child: a leaf that draws its label and value lines from the record.
class CSchedulePatternTI : public CPluginNode {
 public:
  // `record` is not owned; the schedules node above keeps it.
  void SetRecord(SFCSchedules* record) { record_ = record; }
  int HasTreeItems() override { return 0; }
  int GetIcon() override { return 1; }
  // The leaf page with the caption, "node_waiting.gif" and the lines.
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
  // The pattern's label and value lines, read from the record now.
  virtual LineList PatternLines() = 0;

 protected:
  // A line per day: its name and the flag text.
  static void AddDays(LineList& lines, const int days[7]);
  SFCSchedules* record_ = nullptr;
};

class CScheduleHourlyTI : public CSchedulePatternTI {
 public:
  LineList PatternLines() override;
};
class CScheduleDailyTI : public CSchedulePatternTI {
 public:
  LineList PatternLines() override;
};
class CScheduleWeeklyTI : public CSchedulePatternTI {
 public:
  LineList PatternLines() override;
};
class CScheduleMonthlyTI : public CSchedulePatternTI {
 public:
  LineList PatternLines() override;
};

// The schedules node under a configuration.
class CSSchedulingTI : public CPluginNode {
 public:
  // The configuration's record and environment (not owned); set by the configuration
  // node before the node is shown.
  void Attach(SFCSchedules* record, CUserConfigurationEnv* env);

  int GetIcon() override { return 1; }
  int HasTreeItems() override { return 1; }  // the four patterns
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // Hourly, daily, weekly, monthly.
  int LoadChildren() override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Properties (35010): the schedule sheet, modally, under a wait cursor; afterwards
  // the node and its children are drawn again.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  SFCSchedules* record_ = nullptr;
  CUserConfigurationEnv* env_ = nullptr;
};
