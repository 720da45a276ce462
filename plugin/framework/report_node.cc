/*
 * Registers CPropertyDisp for dynamic creation and gives it a row: the label in column 1 and the
 * value, flagged with kValueCellFlag, in column 2.
 */
#include "plugin/framework/report_node.h"

#include "peers/console/host/class_registry.h"
#include "plugin/framework/node_page.h"

OSTREL_IMPLEMENT_DYNCREATE(CPropertyDisp);

std::unique_ptr<CPropertyDisp> CPropertyDisp::Flag(const std::string& label, int flag) {
  return std::make_unique<CPropertyDisp>(label, FlagText(flag));
}

int CPropertyDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  cell_ = treeListViewInfo{icon, icon, column == 1 ? name_ : column == 2 ? value_ : "",
                           column == 2 ? kValueCellFlag : 0u};
  info = &cell_;
  return 1;
}

void CPropertyDisp::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_folder_log.gif";
  comment.clear();
}
