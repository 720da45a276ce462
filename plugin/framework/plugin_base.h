// COstrelPluginBase: the host's node class with the six plug-in-wide operations, which
// read the settings the exports stored.
#pragma once

#include <string>

#include "peers/console/host/node.h"

class COstrelPluginBase : public COstrelTreeListItem {
 public:
  int GetImageListOffset() override;
  std::string GetPluginName() override;
  void* GetResourceHandle() override;
  std::string GetMessageHelpFile() override;
  std::string GetHelpFile() override;
  // The standard caption when `id` differs from the previous call's (and the next
  // GetPluginCaption export then writes the alternative one); the alternative caption
  // when it is the same. The id is remembered.
  std::string GetPluginCaption(int id) override;
};

// The text resource `id` of the plug-in's resource file ("" when missing).
std::string PluginString(int id);
