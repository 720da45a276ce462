/*
 * Turns a text id into display text: the string loaded from the current resource instance comes
 * first, and a fixed table of English defaults, keyed by the same ids, fills in when that load
 * comes back empty.
 */
#include "plugin/organizations/org_texts.h"

#include <map>

#include "peers/console/host/resources.h"

namespace qorvplugin {

std::string OrgText(int id) {
  static const std::map<int, std::string> kDefaults = {
      {kTextColumnName, "Name"},
      {kTextColumnLocked, "Locked"},
      {kTextColumnProtected, "Protected"},
      {kTextColumnLastBackup, "Last Backup"},
      {kTextColumnStorage, "Storage"},
      {kTextColumnConfiguration, "Configuration"},
      {kTextColumnLastLogin, "Last Login"},
      {kTextColumnDataPath, "Data Path"},
      {kTextColumnLastHost, "Last Client Computer"},
      {kTextColumnDeployment, "Deployment"},
      {kTextColumnVersion, "Client Version"},
      {kTextUnitKB, "KB"},
      {kTextUnitMB, "MB"},
      {kTextUnitGB, "GB"},
      {kTextDeploymentNone, "Not deployed"},
      {kTextDeploymentDone, "Deployed"},
      {kTextDeploymentPending, "Pending"},
      {kTextDeploymentOther, "State %lu"},
      {kTextAutoInstall, "Client Auto-Install"},
      {kTextAutoUpdate, "Client Auto-Update"},
      {kTextToolsComment, "Tools that install and update the backup client on your users' computers."},
      {kTextNo, "No"},
      {kTextYes, "Yes"},
  };
  // A non-empty resource text always wins. For example, kTextUnitMB (22521) gives the resource's
  // text when there is one, and "MB" only when the load returns an empty string.
  std::string text = OstrelLoadString(id);
  if (!text.empty()) return text;
  auto found = kDefaults.find(id);
  // An id in neither place gives an empty string, so callers never receive an exception or a null
  // pointer.
  return found != kDefaults.end() ? found->second : std::string();
}

}  // namespace qorvplugin
