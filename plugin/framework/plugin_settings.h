// The plug-in-wide settings: one copy per process, stored by the exports and read by
// every node through COstrelPluginBase.
#pragma once

#include <string>

struct PluginSettings {
  int id = 0;
  std::string name;
  void* resources = nullptr;  // the host's resource instance (an OstrelResources*)
  std::string helpFile;
  std::string messageHelpFile;
  int imageListOffset = 0;
  // The folder of the plug-in's own library; page and picture paths start here.
  std::string installFolder;

  // Caption toggle (see COstrelPluginBase::GetPluginCaption).
  int lastCaptionId = -1;
  bool captionOncePending = false;   // the next GetPluginCaption export writes the alternative
  bool lastCaptionAlternative = false;
};

// The process's settings; the install folder is taken on first use.
PluginSettings& Settings();

// Resource ids of the plug-in's captions.
enum : int { kIdsPluginCaption = 20000, kIdsPluginCaptionAlternative = 20001 };
