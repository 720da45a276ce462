// Plug-in loading: the plug-ins registered under the installed console's key
// ("Software\Quintaris\Ostrel2.1\Plugins\<name>": "PluginDLL"; "Locale\<LLL>":
// "ResourceDLL", "HelpFile", "MessageHelpFile"), the library, its exports called in
// order, and the root node created by the class name Initialize returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"
#include "peers/console/host/resources.h"

struct OSTREL_API OstrelPluginRegistration {
  std::string name;
  std::string library;  // PluginDLL, local path
  std::string language;
  std::string resourceFile, helpFile, messageHelpFile;
};

// Names of the registered plug-ins, in registry order.
OSTREL_API std::vector<std::string> OstrelRegisteredPlugins();
// The registration of `name` for `language` (three letters); another registered
// language when that one is missing, whose resource file is then replaced by the file
// of `language` beside it when there is one ("x.ENU" -> "x.DEU"; `language` then is
// the registration's). False, with `error`, when there is none.
OSTREL_API bool OstrelReadRegistration(const std::string& name, const std::string& language,
                                       OstrelPluginRegistration& out, std::string& error);
// The plug-in named by "-plugin:NAME" among `args`; "" when none is given.
OSTREL_API std::string OstrelPluginArgument(const std::vector<std::string>& args);

class OSTREL_API OstrelPlugin {
 public:
  ~OstrelPlugin();
  // Loads the library and the resource file, then calls the exports in order. On
  // failure nullptr and `error` says why.
  static std::unique_ptr<OstrelPlugin> Load(const OstrelPluginRegistration& registration,
                                            int pluginId, std::string& error);
  // A new root node of the class Initialize named, initialized with the caption.
  // nullptr when the class is not registered.
  std::unique_ptr<COstrelTreeListItem> CreateRoot(std::string& error);

  const OstrelPluginRegistration& Registration() const { return registration_; }
  const std::string& RootClass() const { return rootClass_; }
  const std::string& Caption() const { return caption_; }
  const std::string& SplashUrl() const { return splashUrl_; }
  const std::string& SplashParameters() const { return splashParameters_; }
  int SmallBitmap() const { return smallBitmap_; }
  int LargeBitmap() const { return largeBitmap_; }
  unsigned MaskColour() const { return mask_; }
  // The resource instance handed to the plug-in (an OstrelResources*).
  void* ResourceInstance() const { return resources_.get(); }

 private:
  OstrelPlugin() = default;

  OstrelPluginRegistration registration_;
  void* library_ = nullptr;
  std::unique_ptr<OstrelResources> resources_;
  std::string rootClass_, caption_, splashUrl_, splashParameters_;
  int smallBitmap_ = 0, largeBitmap_ = 0;
  unsigned mask_ = 0;
};
