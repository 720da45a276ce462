// What the monitoring nodes share: the texts and errors they show, and the rebuilding
// of a list (the server behind a node is the framework's ServerOf). UI thread only.
#pragma once

#include <string>

#include "peers/console/host/node.h"

class CPluginNode;

namespace qorvplugin::monitoring {

// Trace `text` at level 4 for `node`.
void Trace(COstrelTreeListItem* node, const char* text);
// The object model's last error text in an error box under `caption`.
void ShowLastError(const std::string& caption);
// Takes every child away (last first).
void DropChildren(CPluginNode& node);
// What the list `name` holds, from the server node's folder texts (plain text).
std::string FolderText(const CPluginNode& node, const std::string& name);
// A list's row in the Monitoring folder: column 1 its name, 2 what it holds.
treeListViewInfo FolderCell(CPluginNode& node, int column);
// The node's list and cell are drawn again.
void MarkListChanged(CPluginNode& node);

}  // namespace qorvplugin::monitoring
