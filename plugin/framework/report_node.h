// Nodes that show one row or a list and nothing below them in the tree.
#pragma once

#include <string>

#include "plugin/framework/plugin_node.h"

// A node whose only view mode is the report and that has no tree children.
class CReportOnlyNode : public CPluginNode {
 public:
  int HasViewMode(int mode) override { return mode == kReport ? 1 : 0; }
  int HasTreeItems() override { return 0; }
};

// One setting shown as a row: column 1 the label (its name), column 2 the value.
class CPropertyDisp : public CReportOnlyNode {
 public:
  CPropertyDisp() = default;
  CPropertyDisp(const std::string& label, const std::string& value) : value_(value) {
    name_ = label;
  }
  // A flag setting: the value is the flag text of `flag` (11017 for 1, 11016 else).
  static std::unique_ptr<CPropertyDisp> Flag(const std::string& label, int flag);

  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  const std::string& GetValue() const { return value_; }
  void SetValue(const std::string& value) { value_ = value; }

  // The cell flag that marks the value column.
  static constexpr unsigned kValueCellFlag = 1;

 private:
  std::string value_;
};
