// A plain folder: a named node with no children of its own, which the server node
// shows for a fixed child whose class is not registered.
#pragma once

#include <memory>

#include "plugin/framework/plugin_node.h"

class CPluginFolderNode : public CPluginNode {
 public:
  int GetIcon() override { return 1; }  // genericfolder.ico
  int HasTreeItems() override { return 0; }
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};

// A new node of the run-time class `className`, or a plain folder when no plug-in node
// class of that name is registered (a part not built into this plug-in).
std::unique_ptr<CPluginNode> CreatePluginNodeOrFolder(const char* className);
