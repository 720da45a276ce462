// CExplorerTreeListItem: the item the host shows for a selection of several nodes:
// a page that counts them and lists the first 16.
#pragma once

#include "plugin/framework/plugin_base.h"

class CExplorerTreeListItem : public COstrelPluginBase {
 public:
  static constexpr size_t kListedItems = 16;

  // Builds the selection page from the items' list texts, then invalidates the view.
  int ItemSelected(COstrelTLItemList& selection) override;
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  // No margins in view mode 4, top 100 otherwise.
  int GetFrameMargins(OstrelRect& rect, int& flag) override;
  int GetViewMode() override { return viewMode_; }
  int SetViewMode(int mode) override { viewMode_ = mode; return 1; }

  // The four cells: label (0) and name (1) are shown on the page.
  treeListViewInfo cells[4];

 private:
  htmlViewInfo page_;
  int viewMode_ = kReport;
};
