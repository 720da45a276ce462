/*
 * Builds the schedules node of a configuration and its four pattern leaves. The schedules node,
 * once attached to a record and an environment, makes one leaf per pattern in LoadChildren and
 * gives each the same record. Each leaf reads the record again in PatternLines every time its page
 * is asked for, so a changed record shows on the next page draw. The properties command opens the
 * schedule sheet on that record, then marks the node, its children and the list for redrawing and
 * asks for a refresh.
 */
#include "plugin/schedules/schedule_nodes.h"

#include <cstdio>
#include <memory>

#include "peers/console/dialogs/configurations/schedule_sheet.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_config_parts.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/plugin_settings.h"

// Registers the five concrete node types for dynamic creation; the abstract pattern base, whose
// PatternLines is pure, is not among them.
OSTREL_IMPLEMENT_DYNCREATE(CSSchedulingTI);
OSTREL_IMPLEMENT_DYNCREATE(CScheduleHourlyTI);
OSTREL_IMPLEMENT_DYNCREATE(CScheduleDailyTI);
OSTREL_IMPLEMENT_DYNCREATE(CScheduleWeeklyTI);
OSTREL_IMPLEMENT_DYNCREATE(CScheduleMonthlyTI);


// Turns the record's single weekly day index into the seven-flag form AddDays takes, so the weekly
// page lists every day as the hourly and daily pages do. Example: index 3 gives {0,0,0,1,0,0,0}; 7
// or -1 leaves every flag zero, so every day shows as unset and nothing is written past the array.
std::array<int, 7> WeeklyDayFlags(int index) {
  std::array<int, 7> days{};
  if (index >= 0 && index <= 6) days[static_cast<size_t>(index)] = 1;
  return days;
}

// Zero-pads both parts to two digits: hour 3, minute 5 gives "03:05". The 24-char buffer is large
// enough for any two int values, which then show unpadded.
std::string TimeText(int hour, int minute) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

// ---- Pattern children.

int CSchedulePatternTI::GetHtmlViewInfo(htmlViewInfo*& info, int kind) {
  // The base fills the common page first. The tutorial page, and a leaf without a record, keep
  // only that, so PatternLines is never called on a null record.
  CPluginNode::GetHtmlViewInfo(info, kind);
  if (kind == kTutorialPage || record_ == nullptr) return 1;
  // Pattern pages use the shared leaf template from the install folder; the lines LeafLines makes
  // from the pattern's pairs are appended after whatever the base put there.
  page_.page = Settings().installFolder + "/html/leaf.htm";
  for (std::string& line : LeafLines(PatternLines())) page_.lines.push_back(std::move(line));
  return 1;
}

void CSchedulePatternTI::GetPageData(std::string& caption, std::string& image,
                                     std::string& comment) {
  caption = name_;
  image = "node_waiting.gif";
  comment.clear();
}

void CSchedulePatternTI::AddDays(LineList& lines, const int days[7]) {
  for (int i = 0; i < 7; ++i) {
    // Any nonzero flag counts as set, so FlagText gets only 0 or 1. The day names come from seven
    // consecutive resource ids, starting at the first day's id.
    lines.emplace_back(PluginString(kIdsScheduleDayFirst + i), FlagText(days[i] != 0 ? 1 : 0));
  }
}

LineList CScheduleHourlyTI::PatternLines() {
  int days[7], startHour, startMinute, stopHour, stopMinute;
  // Nothing is cached: the lines are built from the record's current values on each call.
  record_->GetConfigHourlySchedule(days, startHour, startMinute, stopHour, stopMinute);
  LineList lines;
  AddDays(lines, days);
  lines.emplace_back(PluginString(kIdsScheduleStart), TimeText(startHour, startMinute));
  lines.emplace_back(PluginString(kIdsScheduleStop), TimeText(stopHour, stopMinute));
  return lines;
}

LineList CScheduleDailyTI::PatternLines() {
  int days[7], hour, minute;
  record_->GetConfigDailySchedule(days, hour, minute);
  LineList lines;
  AddDays(lines, days);
  lines.emplace_back(PluginString(kIdsScheduleTime), TimeText(hour, minute));
  return lines;
}

LineList CScheduleWeeklyTI::PatternLines() {
  int day, hour, minute;
  record_->GetConfigWeeklySchedule(day, hour, minute);
  // Weekly stores one day index, not seven flags; expanding it gives the same day lines as hourly
  // and daily.
  std::array<int, 7> days = WeeklyDayFlags(day);
  LineList lines;
  AddDays(lines, days.data());
  lines.emplace_back(PluginString(kIdsScheduleTime), TimeText(hour, minute));
  return lines;
}

LineList CScheduleMonthlyTI::PatternLines() {
  int day, hour, minute;
  record_->GetConfigMonthlySchedule(day, hour, minute);
  // Monthly has no day lines: only the day of the month as a plain number, and the time.
  return {{PluginString(kIdsScheduleMonthDay), std::to_string(day)},
          {PluginString(kIdsScheduleTime), TimeText(hour, minute)}};
}

// ---- The schedules node.

void CSSchedulingTI::Attach(SFCSchedules* record, CUserConfigurationEnv* env) {
  record_ = record;
  env_ = env;
}

int CSSchedulingTI::LoadChildren() {
  // Without a record the patterns would have nothing to read, so no children are made.
  if (record_ == nullptr) return 1;
  // Each child gets its caption from the resources, this node's owner and the shared record, which
  // it does not own; AddChild takes the node itself.
  auto add = [this](std::unique_ptr<CSchedulePatternTI> child, int caption) {
    child->SetName(PluginString(caption));
    child->SetOwner(GetOwner());
    child->SetRecord(record_);
    AddChild(std::move(child));
  };
  // This order is the order in the tree and in this node's list: hourly, daily, weekly, monthly.
  add(std::make_unique<CScheduleHourlyTI>(), kIdsScheduleHourly);
  add(std::make_unique<CScheduleDailyTI>(), kIdsScheduleDaily);
  add(std::make_unique<CScheduleWeeklyTI>(), kIdsScheduleWeekly);
  add(std::make_unique<CScheduleMonthlyTI>(), kIdsScheduleMonthly);
  return 1;
}

int CSSchedulingTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                                std::vector<int>& formats, std::vector<int>& ids) {
  // The list shows the children by name only.
  return NameListColumns(names, widths, formats, ids);
}

int CSSchedulingTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdProperties) {
    // Properties is enabled only with a record attached, which matches Command, which does nothing
    // without one.
    enable = record_ != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CSSchedulingTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdProperties) return CPluginNode::Command(selection, command, extra, data);
  if (record_ == nullptr) return 1;
  {
    // The block limits the resource stack and the wait cursor to the sheet's lifetime, so both are
    // gone before the redraw below.
    OstrelResourceStack resources(GetResourceHandle());  // the sheet's page templates
    COstrelWaitCursor wait;
    CDlgUsrConfigScheduleModify sheet(record_, env_, name_);
    sheet.show(1);
  }
  // The children read the record on every page draw, so marking them for redraw is enough to show
  // the edited values; then the list is marked and a refresh is asked for.
  SetRedraw();
  for (size_t i = 0; i < ChildCount(); ++i) Child(i)->SetRedraw();
  SetListUpdated();
  InvokeRefresh();
  return 1;
}

void CSSchedulingTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_schedules.gif";
  // The page's link runs the properties command; its last argument follows whether a record is
  // attached, as the menu's enable state does.
  comment = CommandLink(name_, kCmdProperties, PluginString(kIdsSchedules), record_ != nullptr);
}
