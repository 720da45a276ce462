// Resource ids of the configuration dialogs: their templates and texts in the
// plug-in's resource file (plugin/resources/enu/configurations.json) and the ids of
// their controls.
#pragma once

namespace qorvdlgs::config_ids {

// ---- Templates.
inline constexpr int kDlgScheduleNotification = 23100;
inline constexpr int kDlgScheduleHourly = 23101;
inline constexpr int kDlgScheduleDaily = 23102;
inline constexpr int kDlgScheduleWeekly = 23103;
inline constexpr int kDlgScheduleMonthly = 23104;
inline constexpr int kDlgScheduleStartup = 23105;
inline constexpr int kDlgConfiguration = 23110;
inline constexpr int kDlgAssetTracking = 23140;
inline constexpr int kDlgBackupSet = 23460;
inline constexpr int kDlgAssignBackupSets = 23461;

// ---- Texts.
inline constexpr int kStrBadTime = 23000;            // a time the user typed is not one
inline constexpr int kStrBlankName = 23002;          // a name is needed

// ---- Schedule pages.
inline constexpr int kCtlDayFirst = 1001;  // seven day check boxes, 1001 to 1007
inline constexpr int kCtlCountDown = 1010;  // radio: 0 count down, 1 not
inline constexpr int kCtlIdleCheck = 1011;
inline constexpr int kCtlIdleTime = 1012;
inline constexpr int kCtlShowProgress = 1013;
inline constexpr int kCtlCloseProgress = 1014;
inline constexpr int kCtlCloseTime = 1015;
inline constexpr int kCtlAtStartup = 1020;  // radio: 0 back up at start-up, 1 not
inline constexpr int kCtlDelay = 1021;
inline constexpr int kCtlStartTime = 1030;
inline constexpr int kCtlStopTime = 1031;
inline constexpr int kCtlTime = 1032;
inline constexpr int kCtlWeekDay = 1040;  // radio of the seven days
inline constexpr int kCtlMonthDay = 1050;

// ---- Configuration dialog.
inline constexpr int kCtlConfigName = 1100;
inline constexpr int kCtlConfigSets = 1101;  // list view of the configuration's sets

// ---- Asset tracking.
inline constexpr int kCtlAssetHardware = 1400;
inline constexpr int kCtlAssetSoftware = 1401;
inline constexpr int kCtlAssetAllFiles = 1402;
inline constexpr int kCtlAssetTypes = 1403;

// ---- Backup set dialog.
inline constexpr int kCtlSetName = 1500;
inline constexpr int kCtlSetSchedule = 1501;   // drop-down list of the seven schedule types
inline constexpr int kCtlSetType = 1502;       // drop-down list: by file type, by name, by wildcard
inline constexpr int kCtlSetFolder = 1503;
inline constexpr int kCtlSetSubfolders = 1504;
inline constexpr int kCtlSetEntries = 1505;    // file names, file types or a pattern
inline constexpr int kCtlSetAdd = 1506;
inline constexpr int kCtlSetRemove = 1507;
inline constexpr int kCtlSetLines = 1508;      // list view of the selection lines
inline constexpr int kCtlSetExcluded = 1509;   // excluded wildcards, comma-separated

// ---- Assigning backup sets.
inline constexpr int kCtlAssignConfiguration = 1600;
inline constexpr int kCtlAssignSets = 1601;    // list view, the selected rows are assigned

}  // namespace qorvdlgs::config_ids
