#include "plugin/organizations/move_rules.h"

#include <strings.h>

#include <vector>

#include "peers/console/objectmodel/sfc_org_node.h"

namespace qorvplugin {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

bool IsMoveRefused(const std::string& dropped, const std::string& target,
                   const std::vector<std::string>& targetChildren,
                   const std::vector<std::string>& ancestors) {
  if (SameName(dropped, target)) return true;
  for (const std::string& child : targetChildren) {
    if (SameName(dropped, child)) return true;
  }
  for (const std::string& ancestor : ancestors) {
    if (SameName(dropped, ancestor)) return true;
  }
  return false;
}

int AssignConfiguration(SFCOrgNode* node, const std::string& configuration) {
  if (node == nullptr) return 0;
  if (auto* user = dynamic_cast<SFCUser*>(node)) return user->SetConfig(configuration);
  // The children first, into a list of our own: an assignment does not change the
  // tree, but the walk's cursor is shared with every other walker of the node.
  std::vector<SFCOrgNode*> children;
  node->GetNodes(children);
  for (SFCOrgNode* child : children) {
    if (!AssignConfiguration(child, configuration)) return 0;
  }
  return 1;
}

int DeleteContents(SFCOrganization* organization) {
  std::vector<SFCOrgNode*> children;
  organization->GetNodes(children);
  for (SFCOrgNode* child : children) {
    auto* sub = dynamic_cast<SFCOrganization*>(child);
    if (sub != nullptr && !DeleteContents(sub)) return 0;
    if (!child->Delete()) return 0;
  }
  return 1;
}

}  // namespace qorvplugin
