/*
 * Builds the page shown for a selection of items and answers the host's queries for the page, the
 * list cells and the frame margins. ItemSelected fills page_ from the selection and from cells,
 * which GetHtmlViewInfo then hands out.
 */
#include "plugin/framework/explorer_item.h"

#include "peers/console/host/host_services.h"
#include "plugin/framework/plugin_settings.h"

int CExplorerTreeListItem::ItemSelected(COstrelTLItemList& selection) {
  // The page lies beside the other templates (not one folder up, where nothing is
  // installed).
  page_.page = Settings().installFolder + "/html/frame_generic.htm";
  page_.lines.clear();
  // A single selection shows no count; two or more show "N items selected".
  page_.lines.push_back(selection.size() <= 1
                            ? std::string("Info=<BR>")
                            : OstrelFormatString("Info=<BR>%zu items selected<BR><BR>", selection.size()));
  // The first line gets each listed item's column-1 text; an empty selection slot or a missing
  // text adds an empty line.
  std::string& listed = page_.lines.front();
  for (size_t i = 0; i < selection.size() && i < kListedItems; ++i) {
    treeListViewInfo* info = nullptr;
    if (selection[i]) selection[i]->GetListViewInfo(info, 1, 0);
    listed += (info ? info->text : std::string()) + "<BR>";
  }
  page_.lines.push_back("Label=" + cells[0].text);
  page_.lines.push_back("Name=<B>" + cells[1].text + "</B><BR>");
  InvalidateView(2);
  return 1;
}

int CExplorerTreeListItem::GetHtmlViewInfo(htmlViewInfo*& info, int) {
  info = &page_;
  return 1;
}

int CExplorerTreeListItem::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  // Columns 1 to 4 map to cells 0 to 3; any other column gets cell 0.
  info = &cells[column >= 1 && column <= 4 ? column - 1 : 0];
  return 1;
}

int CExplorerTreeListItem::GetFrameMargins(OstrelRect& rect, int&) {
  rect = viewMode_ == kPageOnly ? OstrelRect{} : OstrelRect{150, 100, 0, 0};
  return 1;
}
