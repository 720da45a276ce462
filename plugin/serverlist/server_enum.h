// CServerTIEnum: the plug-in's root node, the servers of the user's list.
#pragma once

#include <string>
#include <vector>

#include "plugin/framework/plugin_node.h"

// Captions of the root's list columns.
enum : int { kIdsColumnServer = 20020, kIdsColumnPort = 20021, kIdsColumnComment = 20022 };

class CServerTIEnum : public CPluginNode {
 public:
  // Hands the icon table to the host; the node's name is its caption.
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;
  int HasTreeItems() override { return 1; }
  int GetIcon() override { return 0; }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // No margins at all in view mode 4.
  int GetFrameMargins(OstrelRect& rect, int& flag) override;
  // First expansion: InitServerList and one "CServerTI" node per entry, in list order.
  int LoadChildren() override;
  // Once the children exist: reads the list again and adds a "CServerTI" node, at its
  // place in list order, for every name that has none (an imported list, another
  // program). Existing nodes stay as they are. Returns 1.
  int Refresh() override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // Fills the three index-aligned arrays from the registry. Returns 1.
  int ReadServerList(std::vector<std::string>& names, std::vector<unsigned>& ports,
                     std::vector<std::string>& comments);
  // Once per node: adds the local server, then reads the list. 0 when it cannot be read.
  int InitServerList();

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<unsigned>& Ports() const { return ports_; }
  const std::vector<std::string>& Comments() const { return comments_; }

 private:
  std::vector<std::string> names_;
  std::vector<unsigned> ports_;
  std::vector<std::string> comments_;
  bool initialized_ = false;
};
