// The rules of moving an organization or a user (drag and drop, cut and paste) and of
// assigning a configuration to a user or to every user of an organization.
#pragma once

#include <string>
#include <vector>

class SFCOrgNode;
class SFCOrganization;

namespace qorvplugin {

// True when a node named `dropped` may not go into the organization `target`: it has
// a child of that name, or it or one of its ancestors (`ancestors`, up to "My
// Organization") bears that name, which would put a node into itself. Names compare
// without regard to case, as the server's do.
bool IsMoveRefused(const std::string& dropped, const std::string& target,
                   const std::vector<std::string>& targetChildren,
                   const std::vector<std::string>& ancestors);

// Assigns `configuration` to `node`: a user gets it; an organization hands it to its
// users and, depth first, to those of its organizations. Stops at the first refusal:
// 0 with the object model's text; 1 when every user took it.
int AssignConfiguration(SFCOrgNode* node, const std::string& configuration);

// Deletes everything below `organization` on the server, depth first (the server
// deletes only empty organizations). Stops at the first refusal: 0 with the text.
int DeleteContents(SFCOrganization* organization);

}  // namespace qorvplugin
