// What nodes that list the items of a server collection share: one child node per
// item, the children rebuilt at a refresh, a name-only list, their menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/framework/plugin_node.h"

class SFCServer;

// Marks the children of `node` to go and asks for them again at the next refresh.
void MarkChildrenForRebuild(CPluginNode& node);

// The server of `node`'s owner; nullptr when it has none.
SFCServer* ServerOf(const CPluginNode& node);

// Reads `collection` again (Refresh) and appends one new `Node` per item (GetCount,
// GetItemAt) to `parent`'s children, each owned by `parent`'s server and attached to
// its item. False, with nothing added, when the collection could not be read.
template <class Node, class Collection>
bool AddItemNodes(CPluginNode& parent, Collection& collection) {
  if (!collection.Refresh()) return false;
  for (int i = 0; i < collection.GetCount(); ++i) {
    auto node = std::make_unique<Node>();
    node->SetOwner(parent.GetOwner());
    node->Attach(collection.GetItemAt(i));
    parent.AddChild(std::move(node));
  }
  return true;
}

// The caption of a name column (the server's text resource).
enum : int { kIdsNameColumn = 21008 };

// The list columns of a node whose children show their name only.
int NameListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                    std::vector<int>& formats, std::vector<int>& ids);

// Loads menu `id` from the plug-in's resource file into `menu`.
bool LoadNodeMenu(CPluginNode& node, int id, OstrelMenu& menu);
