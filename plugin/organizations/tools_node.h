// CSToolsTI: the server's "Tools" node, holding the client auto-install and client
// auto-update nodes (plain folders while their classes are not registered).
#pragma once

#include "plugin/framework/plugin_node.h"

class CSToolsTI : public CPluginNode {
 public:
  // In the tree, so that its two nodes can be opened from it.
  int HasTreeItems() override { return 1; }
  int LoadChildren() override;
  int GetIcon() override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};
