/*
 * Implements the plug-in-wide node operations by reading the shared PluginSettings, and loads text
 * resources through the plug-in's resource handle.
 */
#include "plugin/framework/plugin_base.h"

#include "peers/console/host/resources.h"
#include "plugin/framework/plugin_settings.h"

int COstrelPluginBase::GetImageListOffset() { return Settings().imageListOffset; }
std::string COstrelPluginBase::GetPluginName() { return Settings().name; }
void* COstrelPluginBase::GetResourceHandle() { return Settings().resources; }
std::string COstrelPluginBase::GetMessageHelpFile() { return Settings().messageHelpFile; }
std::string COstrelPluginBase::GetHelpFile() { return Settings().helpFile; }

std::string COstrelPluginBase::GetPluginCaption(int id) {
  PluginSettings& settings = Settings();
  // Example: the ids 5, 5, 6 give standard, alternative, standard; only a standard result raises
  // captionOncePending.
  bool alternative = id == settings.lastCaptionId;
  settings.lastCaptionId = id;
  settings.lastCaptionAlternative = alternative;
  if (!alternative) settings.captionOncePending = true;
  return PluginString(alternative ? kIdsPluginCaptionAlternative : kIdsPluginCaption);
}

std::string PluginString(int id) {
  // OstrelLoadString runs while an OstrelResourceStack holds the plug-in's resource handle.
  OstrelResourceStack resources(Settings().resources);
  return OstrelLoadString(id);
}
