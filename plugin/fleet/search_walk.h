// Fills a server's search index from its object model: one read of the organization
// tree, one of the configurations and one of each configuration's backup sets.
#pragma once

#include <string>

#include "plugin/fleet/search_index.h"

class SFCServer;
class SFCOrganization;

// Tree paths of the nodes the entries lead to.
struct SearchPaths {
  std::string organization;    // the server's root organization node
  std::string configurations;  // the node listing the configurations
};

// Reads the organization tree below `root` again and adds its organizations and users
// to `index`. False, with the object model's text, when the tree cannot be read.
bool IndexOrganizations(SFCOrganization& root, const SearchPaths& paths, CSearchIndex& index);
// Reads the configurations and their backup sets again and adds them to `index` (a
// backup set leads to its configuration's node, where it is listed). False when the
// list of configurations cannot be read; a configuration whose sets cannot be read
// is indexed without them.
bool IndexConfigurations(SFCServer& server, const SearchPaths& paths, CSearchIndex& index);
