#include "plugin/framework/folder_node.h"

#include "peers/console/host/class_registry.h"

OSTREL_IMPLEMENT_DYNCREATE(CPluginFolderNode);

void CPluginFolderNode::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_folder.gif";
  comment.clear();
}
