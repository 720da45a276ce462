/*
 * Builds the Tools node's two fixed children on first load, and supplies its icon and page texts.
 * Each child is created by class name through CreatePluginNodeOrFolder, then named from the
 * organization texts and given this node's owner.
 */
#include "plugin/organizations/tools_node.h"

#include "peers/console/host/class_registry.h"
#include "peers/console/host/resources.h"
#include "plugin/framework/folder_node.h"
#include "plugin/framework/icon_table.h"
#include "plugin/organizations/org_texts.h"

OSTREL_IMPLEMENT_DYNCREATE(CSToolsTI);

using namespace qorvplugin;

int CSToolsTI::LoadChildren() {
  // Children already exist, so a second load adds no duplicates.
  if (ChildCount() > 0) return 1;
  // Held for the whole loop, around the OrgText lookups of the captions.
  OstrelResourceStack resources(GetResourceHandle());
  struct Child {
    const char* className;
    int caption;
  };
  const Child kChildren[] = {{"CSOAutoClntInstallTI", kTextAutoInstall},
                             {"CSOAutoClntUpdateTI", kTextAutoUpdate}};
  for (const Child& fixed : kChildren) {
    std::unique_ptr<CPluginNode> child = CreatePluginNodeOrFolder(fixed.className);
    std::string caption = OrgText(fixed.caption);
    child->SetName(caption);
    child->SetOwner(owner_);
    // Initialize runs on the node after it is added, with this node as parent and the same caption
    // as its name.
    AddChild(std::move(child))->Initialize(this, caption);
  }
  return 1;
}

int CSToolsTI::GetIcon() { return IconIndex("Tools1.ico"); }

void CSToolsTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  image = "node_tools.gif";
  comment = OrgText(kTextToolsComment);
}
