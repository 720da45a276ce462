/*
 * Provides the plain folder node and a factory that falls back to one when a class name is
 * unknown.
 */
#include "plugin/framework/folder_node.h"

#include "peers/console/host/class_registry.h"

OSTREL_IMPLEMENT_DYNCREATE(CPluginFolderNode);

void CPluginFolderNode::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  caption = name_;
  image = "node_folder.gif";
  comment.clear();
}

std::unique_ptr<CPluginNode> CreatePluginNodeOrFolder(const char* className) {
  std::unique_ptr<COstrelTreeListItem> made = OstrelCreateObject(className);
  // Ownership moves to the result only once the cast succeeds; otherwise `made` is freed here.
  if (auto* node = dynamic_cast<CPluginNode*>(made.get())) {
    made.release();
    return std::unique_ptr<CPluginNode>(node);
  }
  return std::make_unique<CPluginFolderNode>();
}
