// The fleet health section of the root page: a table with one row per listed server
// and, under it, the users behind an "older than" figure the administrator clicked.
// Every figure is a link to the node behind it. Pure: texts come from `text`, so the
// markup is tested without a host.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "plugin/fleet/fleet_health.h"

// Text resources of the section.
enum : int {
  kIdsFleetTitle = 26100, kIdsFleetServer, kIdsFleetReachable, kIdsFleetLoggedOn, kIdsFleetVersion,
  kIdsFleetUsers, kIdsFleetOlder1, kIdsFleetOlder7, kIdsFleetOlder30, kIdsFleetDrive,
  kIdsFleetMessages, kIdsFleetYes, kIdsFleetNo, kIdsFleetChecking, kIdsFleetNoPassword,
  kIdsFleetNoProblems, kIdsFleetFilterCaption, kIdsFleetNever, kIdsFleetCheckAgain,
  kIdsFleetCloseList, kIdsFleetUsedFree, kIdsFleetOpenTip, kIdsFleetLastBackup,
  kIdsFleetNoUsers, kIdsFleetIntro, kIdsFleetFilterTip, kIdsFleetNoBackupFor,
};
// Commands of the section's links: check again, close the user list, and one filter
// command per server and age: kCmdFleetFilterFirst + server * 3 + age index.
enum : int { kCmdFleetCheckAgain = 26200, kCmdFleetCloseList = 26201, kCmdFleetFilterFirst = 26210 };
inline constexpr int kFleetFilterServers = 96;  // rows that offer the filter links
inline constexpr int kCmdFleetFilterLast = kCmdFleetFilterFirst + kFleetFilterServers * 3 - 1;

// One row: the query's answer with what the console itself knows of the server.
struct FleetRow {
  const FleetServerHealth* health = nullptr;
  bool loggedOn = false;   // the console's node of this server is connected
  std::string serverPath;  // tree path of the server node
};
// The tree paths of the server's children the figures lead to, below the server path.
struct FleetPaths {
  std::string organization;  // the root organization (users live below it)
  std::string monitoring;    // where the message log is
  std::string drive;         // the backup drive
};
// The user list under the table: which row's figure, which age; row -1 shows none.
struct FleetFilter {
  int row = -1;
  int age = 0;  // index into kFleetAges
};

// The section's markup. Server values are escaped.
std::string FleetSectionHtml(const std::vector<FleetRow>& rows, const FleetPaths& paths,
                             const FleetFilter& filter, std::time_t now,
                             const std::function<std::string(int)>& text);
// A keyboard-reachable link that selects the node at `path` (tip and text plain text).
std::string FleetNavigationLink(const std::string& path, const std::string& text, const std::string& tip);
// The tree path of `user` of the server at `serverPath`.
std::string FleetUserPath(const std::string& serverPath, const FleetPaths& paths, const FleetUser& user);
