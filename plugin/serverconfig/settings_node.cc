/*
 * CSettingsNode turns the rows a subclass reads into list entries, one CPropertyDisp each, and
 * into an escaped HTML table on its page. Properties runs the subclass's Edit and rebuilds only
 * when it reports a change; refresh always rebuilds. RebuildChildren detaches every child, resets
 * the build state and loads again, then invalidates the list and the node so the host redraws
 * both.
 */
#include "plugin/serverconfig/settings_node.h"

#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_object.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/report_node.h"

void CSettingsNode::ShowLastError() {
  OstrelMessageBox(SFCObject::GetLastError(), name_, MB_OK | MB_ICONERROR);
}

int CSettingsNode::LoadChildren() {
  // A node that is not ready loads nothing and shows no error box; only a failed ReadRows is
  // reported.
  if (!Ready()) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  Rows rows;
  if (!ReadRows(rows)) {
    ShowLastError();
    return 0;
  }
  // One entry is added per row, in the order ReadRows gave.
  for (auto& [label, value] : rows) {
    AddChild(std::make_unique<CPropertyDisp>(label, value))->Initialize(this, label);
  }
  return 1;
}

void RebuildChildren(CPluginNode& node) {
  while (node.ChildCount() > 0) node.DetachChild(node.Child(node.ChildCount() - 1));
  // Clearing "built" and setting "wanted" lets GetItems(0) call LoadChildren again.
  node.ClearState(COstrelTreeListItem::kChildrenBuilt);
  node.SetState(COstrelTreeListItem::kChildrenWanted);
  node.GetItems(0);
  node.SetListInvalid();
  node.SetInvalid();
  // The node's page shows the same values as its rows.
  node.SetRedraw();
  COstrelTreeListItem::InvokeRefresh();
}

int CSettingsNode::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                               std::vector<int>& formats, std::vector<int>& ids) {
  names = {PluginString(IDS_SETTINGS_COLUMN_LABEL), PluginString(IDS_SETTINGS_COLUMN_VALUE)};
  widths = {260, 300};
  formats = {0, 0};
  ids = {1, 2};
  return 2;
}

int CSettingsNode::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(IDM_SC_PROPERTIES, menu) ? 1 : 0;
}

int CSettingsNode::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command == kCmdRefresh) {
    Rebuild();
    return 1;
  }
  // Commands other than refresh and properties go to the base class.
  if (command != kCmdProperties) return CPluginNode::Command(selection, command, extra, data);
  if (!Ready()) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  // The rows are read again only when Edit reports a change.
  if (Edit()) Rebuild();
  return 1;
}

void CSettingsNode::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = Image();
  comment.clear();
  OstrelResourceStack resources(GetResourceHandle());
  Rows rows;
  // When the node is not ready or the read fails, the page keeps its caption and image with an
  // empty table and shows no error box, unlike LoadChildren.
  if (!Ready() || !ReadRows(rows)) return;
  comment = "<table class=\"settings\">";
  for (auto& [label, value] : rows) {
    // Both cells are escaped, so the markup in labels or values shows as text.
    comment += "<tr><td>" + OstrelHtmlEscape(label) + "</td><td>" + OstrelHtmlEscape(value) + "</td></tr>";
  }
  comment += "</table>";
}
