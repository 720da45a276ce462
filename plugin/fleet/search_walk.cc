/*
 * Walks one server's object model into a CSearchIndex: the organization tree recursively, then
 * each configuration followed by its backup sets. Each entry's path is built by appending names to
 * the tree paths given in SearchPaths.
 */
#include "plugin/fleet/search_walk.h"

#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"

namespace {

// Recurses into each child organization, passing its name as `where`, so an entry records only its
// direct parent; deleted nodes and everything below them are skipped.
void AddBelow(SFCOrganization& organization, const std::string& path, const std::string& where,
              CSearchIndex& index) {
  std::vector<SFCOrgNode*> nodes;
  organization.GetNodes(nodes);
  for (SFCOrgNode* node : nodes) {
    if (node->GetDeleted()) continue;
    const std::string child = path + "/" + node->GetName();
    if (node->GetType() == SFCOrgNode::kUser) {
      index.Add({SearchKind::kUser, node->GetName(), where, child});
    } else {
      index.Add({SearchKind::kOrganization, node->GetName(), where, child});
      // Any node that is not a user is taken to be an organization.
      AddBelow(*static_cast<SFCOrganization*>(node), child, node->GetName(), index);
    }
  }
}

}  // namespace

bool IndexOrganizations(SFCOrganization& root, const SearchPaths& paths, CSearchIndex& index) {
  if (!root.Refresh(0)) return false;
  AddBelow(root, paths.organization, "", index);
  return true;
}

bool IndexConfigurations(SFCServer& server, const SearchPaths& paths, CSearchIndex& index) {
  SFCUserConfigurations* list = server.GetUserConfigurations();
  if (list == nullptr || !list->Refresh()) return false;
  for (int i = 0; i < list->GetCount(); ++i) {
    SFCUserConfiguration* configuration = list->GetItemAt(i);
    const std::string path = paths.configurations + "/" + configuration->GetName();
    index.Add({SearchKind::kConfiguration, configuration->GetName(), "", path});
    SFCBackupSets* sets = configuration->GetBackupSets();
    // The configuration is already indexed, so it stays even when its sets cannot be read.
    if (!sets->Refresh()) continue;
    for (int j = 0; j < sets->GetCount(); ++j) {
      // A backup set has no node of its own, so its path is the configuration's.
      index.Add({SearchKind::kBackupSet, sets->GetItemAt(j)->GetName(), configuration->GetName(), path});
    }
  }
  return true;
}
