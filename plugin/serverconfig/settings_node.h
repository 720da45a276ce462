// CSettingsNode: a node that shows label and value rows, in the list (one
// CPropertyDisp each, list entries only: the node is in the tree, its rows are not) and
// on its page (escaped). Properties (35010)
// runs Edit, then the rows are read again; a refresh reads them again too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin/framework/plugin_node.h"

enum : int {
  kCmdProperties = 35010,
  IDS_SETTINGS_COLUMN_LABEL = 24835,
  IDS_SETTINGS_COLUMN_VALUE = 24836,
  IDM_SC_PROPERTIES = 24851,
};

// Drops `node`'s children, builds them again and has the host show the change (its
// list and its page).
void RebuildChildren(CPluginNode& node);

class CSettingsNode : public CPluginNode {
 public:
  using Rows = std::vector<std::pair<std::string, std::string>>;

  // A node of the tree, so that it can be opened to show its rows; the rows themselves
  // are list entries only.
  int HasTreeItems() override { return 1; }
  int HasViewMode(int mode) override { return mode == kReport ? 1 : 0; }
  int LoadChildren() override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // Whatever the rows are read through is there.
  virtual bool Ready() = 0;
  // The rows shown; false (the object model's text then shown) when unreadable.
  virtual bool ReadRows(Rows& rows) = 0;
  // The properties command; false when nothing changed or the node has none.
  virtual bool Edit() { return false; }
  virtual std::string Image() const = 0;

 protected:
  void Rebuild() { RebuildChildren(*this); }
  // Shows the object model's last error in an error box captioned with the name.
  void ShowLastError();
};
