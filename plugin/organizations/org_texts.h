// Texts of the organization and user nodes: ids in the plug-in's resource file, each
// with the English text used when the resource file lacks it.
#pragma once

#include <string>

namespace qorvplugin {

enum OrgTextId : int {
  // User list column captions, columns 1 to 11.
  kTextColumnName = 22500,
  kTextColumnLocked,
  kTextColumnProtected,
  kTextColumnLastBackup,
  kTextColumnStorage,
  kTextColumnConfiguration,
  kTextColumnLastLogin,
  kTextColumnDataPath,
  kTextColumnLastHost,
  kTextColumnDeployment,
  kTextColumnVersion,
  // Storage units.
  kTextUnitKB = 22520,
  kTextUnitMB,
  kTextUnitGB,
  // Deployment states 0 to 2, and any other ("State %lu").
  kTextDeploymentNone = 22530,
  kTextDeploymentDone,
  kTextDeploymentPending,
  kTextDeploymentOther,
  // The tools node: its children's captions and its page.
  kTextAutoInstall = 22540,
  kTextAutoUpdate,
  kTextToolsComment,
  // On/off texts of the framework.
  kTextNo = 11016,
  kTextYes = 11017,
};

// The text `id` of the current resource instance, or its English default.
std::string OrgText(int id);

}  // namespace qorvplugin
