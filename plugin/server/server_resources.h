// Resource ids of the server node (strings, menus, commands), from the plug-in's
// resource file (fragment plugin/resources/enu/server.json).
#pragma once

#include <string>

enum : int {
  // Strings.
  kIdsServerErrorCaption = 21000,
  kIdsConnectionLost = 21001,         // "%s": the host
  kIdsConnectionLostCaption = 21002,
  kIdsServerPageComment = 21003,
  kIdsRemoveServer = 21004,           // "%s": the host
  kIdsRemoveServerCaption = 21005,
  kIdsReportCaption = 21006,
  kIdsReportOpenFailed = 21007,
  kIdsFolderAllBackupSets = 21020,
  kIdsFolderConnectivity = 21021,
  kIdsFolderActivities = 21022,
  kIdsFolderMessageLog = 21023,
  kIdsFolderAllConfigurations = 21024,
  // Menus: the server node's context menu and its Action menu.
  kMenuServerNode = 21300,
  kMenuServerAction = 21301,
  // Commands.
  kCmdDisconnect = 21200,
  kCmdEditServer = 21201,
  kCmdRemoveServer = 21202,
  kCmdExploreFromHere = 21203,
  kCmdFirstReport = 21210,  // + ReportKind
};

// Text resource `id` with its "%s" replaced by `host` (no printf formatting: the text
// comes from a file).
std::string ServerText(int id, const std::string& host);
