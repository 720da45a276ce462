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
inline constexpr int kDlgBackupSet = 23120;
inline constexpr int kDlgAssignBackupSets = 23130;
inline constexpr int kDlgAssetTracking = 23140;

// ---- Texts.
inline constexpr int kStrBadTime = 23000;            // a time the user typed is not one
inline constexpr int kStrScheduleCaption = 23001;    // the schedule sheet's caption
inline constexpr int kStrBlankName = 23002;          // a name is needed
inline constexpr int kStrSelectionUnreadable = 23003;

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

// ---- Backup set dialog.
inline constexpr int kCtlSetName = 1200;
inline constexpr int kCtlSetType = 1201;      // drop-down: by type, by name, by wildcard
inline constexpr int kCtlSetSchedule = 1202;  // drop-down: schedule types 0 to 6
inline constexpr int kCtlSetPaths = 1203;     // list view: path, subfolders, files
inline constexpr int kCtlSetPath = 1204;
inline constexpr int kCtlSetSubfolders = 1205;
inline constexpr int kCtlSetFiles = 1206;     // file names, ";"-separated
inline constexpr int kCtlSetAddPath = 1207;
inline constexpr int kCtlSetRemovePath = 1208;
inline constexpr int kCtlSetTypes = 1209;       // file types, ";"-separated
inline constexpr int kCtlSetOtherTypes = 1210;  // second list of types
inline constexpr int kCtlSetWildcards = 1211;   // list view: include and exclude wildcards
inline constexpr int kCtlWildName = 1212;
inline constexpr int kCtlWildFolder = 1213;
inline constexpr int kCtlWildPattern = 1214;
inline constexpr int kCtlWildSpecial = 1215;
inline constexpr int kCtlWildSubfolders = 1216;
inline constexpr int kCtlWildExclude = 1217;
inline constexpr int kCtlWildAdd = 1218;
inline constexpr int kCtlWildRemove = 1219;

// ---- Assigning backup sets.
inline constexpr int kCtlAssignList = 1300;  // list view: set, configuration; selected = in

// ---- Asset tracking.
inline constexpr int kCtlAssetHardware = 1400;
inline constexpr int kCtlAssetSoftware = 1401;
inline constexpr int kCtlAssetAllFiles = 1402;
inline constexpr int kCtlAssetTypes = 1403;

}  // namespace qorvdlgs::config_ids
