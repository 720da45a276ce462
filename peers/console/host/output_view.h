// The output view a node can open below the list (a restore's file list): columns and
// rows the plug-in fills; the front end shows them.
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/control.h"
#include "peers/console/host/ostrel_api.h"

class OSTREL_API COstrelOutputView {
 public:
  std::vector<OstrelListColumn> columns;
  std::vector<std::vector<std::string>> rows;

  // Appends a row and tells the front end.
  void AddRow(std::vector<std::string> row);
  void Clear();
};
