/*
 * Helpers that nodes listing a server collection share: finding the owner's server, marking
 * children for a rebuild, a single name column and loading a menu.
 */
#include "plugin/framework/child_nodes.h"

#include "peers/console/host/resources.h"
#include "plugin/framework/server_context.h"

SFCServer* ServerOf(const CPluginNode& node) {
  return node.GetOwner() != nullptr ? node.GetOwner()->GetServer() : nullptr;
}

void MarkChildrenForRebuild(CPluginNode& node) {
  // From the end: a removed child may leave the list at once.
  for (size_t i = node.ChildCount(); i-- > 0;) node.Child(i)->SetRemoved();
  // Once the children are marked, the node is flagged as wanting children again and its list is
  // invalidated.
  node.ClearState(COstrelTreeListItem::kChildrenBuilt);
  node.SetState(COstrelTreeListItem::kChildrenWanted);
  node.SetListInvalid();
}

int NameListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                    std::vector<int>& formats, std::vector<int>& ids) {
  // One column, 300 wide, format 0 and id 1; the return value is the column count.
  names = {PluginString(kIdsNameColumn)};
  widths = {300};
  formats = {0};
  ids = {1};
  return 1;
}

bool LoadNodeMenu(CPluginNode& node, int id, OstrelMenu& menu) {
  // The menu is loaded while `resources`, made from the node's resource handle, is in scope.
  OstrelResourceStack resources(node.GetResourceHandle());
  return OstrelLoadMenu(id, menu);
}
