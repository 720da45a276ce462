/*
 * Reads a plug-in's registration from the local-machine registry, loads its shared library and
 * calls its exports in the order plugin_exports.h gives, then builds its root node.
 * OstrelReadRegistration picks the language and the resource, help and message help files, and
 * Load takes that registration. Load keeps what the exports hand back (root class name, caption,
 * bitmap ids, mask, splash page) in the OstrelPlugin. CreateRoot needs a successful Load, because
 * it creates the root by the class name Initialize wrote and initializes it with the caption.
 */
#include "peers/console/host/plugin_loader.h"

#include <dlfcn.h>

#include <cctype>
#include <cstring>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/plugin_exports.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace {

using platform::RegRoot;

constexpr const char* kPluginsKey = "Software\\Quintaris\\Ostrel2.1\\Plugins";

std::string ReadString(const std::string& key, const char* name) {
  std::string value;
  // A nonzero result from RegGetString gives "", so a missing value and an empty one look the same
  // to callers.
  return platform::RegGetString(RegRoot::kLocalMachine, key, name, value) == 0 ? value : "";
}

template <typename Function>
Function Export(void* library, const char* name) {
  // dlsym gives nullptr for a missing export, and every caller tests the result, so optional
  // exports are skipped.
  return reinterpret_cast<Function>(dlsym(library, name));
}

// A registration names one language's resource file; the files of other languages lie
// beside it under the same name with their own three letters ("qorvPluginS.ENU",
// "qorvPluginS.DEU"), as the message catalogues do. The file for `language` when the
// registered one is of another language and that file exists; else "".
std::string SiblingForLanguage(const std::string& file, const std::string& language) {
  size_t dot = file.find_last_of('.');
  size_t separator = file.find_last_of("/\\");
  // No extension, or a last dot inside a directory name such as "dir.x/file", has no sibling.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return "";
  // Case-insensitive: "x.enu" with language "ENU" is already that language, so "".
  if (strcasecmp(file.c_str() + dot + 1, language.c_str()) == 0) return "";
  std::string sibling = file.substr(0, dot + 1);
  // Example: "qorvPluginS.ENU" with language "deu" gives "qorvPluginS.DEU", returned only when
  // that file exists.
  for (char c : language) sibling += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return platform::PathExists(sibling) ? sibling : "";
}

// The text a plug-in wrote into a buffer, bounded by the buffer even if unterminated.
std::string FromBuffer(const char* buffer) {
  // strnlen stops at kOstrelPluginTextSize, so a buffer the plug-in left unterminated is not read
  // past its end.
  return std::string(buffer, strnlen(buffer, kOstrelPluginTextSize));
}

}  // namespace


std::vector<std::string> OstrelRegisteredPlugins() {
  return platform::RegSubKeys(RegRoot::kLocalMachine, kPluginsKey);
}

bool OstrelReadRegistration(const std::string& name, const std::string& language,
                            OstrelPluginRegistration& out, std::string& error) {
  std::string key = std::string(kPluginsKey) + "\\" + name;
  // An empty name would otherwise open the plug-ins key itself.
  if (name.empty() || platform::RegOpenKey(RegRoot::kLocalMachine, key) != 0) {
    error = "The plug-in \"" + name + "\" is not registered.";
    return false;
  }
  // Cleared first so no field of an earlier registration survives in `out`.
  out = OstrelPluginRegistration{};
  out.name = name;
  out.library = ReadString(key, "PluginDLL");
  if (out.library.empty()) {
    error = "The plug-in \"" + name + "\" has no library.";
    return false;
  }
  std::vector<std::string> languages = platform::RegSubKeys(RegRoot::kLocalMachine, key + "\\Locale");
  std::string chosen;
  // No break: the last case-insensitive match is kept.
  for (const std::string& candidate : languages) {
    if (strcasecmp(candidate.c_str(), language.c_str()) == 0) chosen = candidate;
  }
  // Falls back to the first language RegSubKeys lists; with no Locale subkeys the language and all
  // three files stay "".
  if (chosen.empty() && !languages.empty()) chosen = languages.front();
  out.language = chosen;
  if (!chosen.empty()) {
    std::string locale = key + "\\Locale\\" + chosen;
    out.resourceFile = ReadString(locale, "ResourceDLL");
    out.helpFile = ReadString(locale, "HelpFile");
    out.messageHelpFile = ReadString(locale, "MessageHelpFile");
    // Only the resource file is swapped; the help files stay those of the chosen language even
    // when `out.language` becomes the requested one.
    if (strcasecmp(chosen.c_str(), language.c_str()) != 0 && !language.empty()) {
      std::string sibling = SiblingForLanguage(out.resourceFile, language);
      if (!sibling.empty()) {
        out.resourceFile = sibling;
        out.language = language;
      }
    }
  }
  return true;
}

std::string OstrelPluginArgument(const std::vector<std::string>& args) {
  const std::string prefix = "-plugin:";
  for (const std::string& arg : args) {
    // The prefix is matched case-insensitively and the first matching argument wins.
    if (arg.size() >= prefix.size() && strncasecmp(arg.c_str(), prefix.c_str(), prefix.size()) == 0) {
      std::string name = arg.substr(prefix.size());
      // The launcher's parameter ends in a blank.
      while (!name.empty() && name.back() == ' ') name.pop_back();
      return name;
    }
  }
  return "";
}

OstrelPlugin::~OstrelPlugin() = default;  // the library stays loaded: node code lives there

std::unique_ptr<OstrelPlugin> OstrelPlugin::Load(const OstrelPluginRegistration& registration,
                                                 int pluginId, std::string& error) {
  // Plain new because the constructor is private.
  std::unique_ptr<OstrelPlugin> plugin(new OstrelPlugin());
  plugin->registration_ = registration;
  // The resources load before the library so their handle can go to SetResourceInstanceHandle;
  // with no resource file that handle is nullptr.
  if (!registration.resourceFile.empty()) {
    plugin->resources_ = OstrelResources::Load(registration.resourceFile, error);
    if (!plugin->resources_) return nullptr;
  }
  std::string path = platform::LocalPath(registration.library);
  // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than later in a
  // node call; RTLD_LOCAL keeps the plug-in's symbols out of the global lookup.
  plugin->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin->library_) {
    const char* reason = dlerror();
    error = "The plug-in library " + registration.library + " cannot be loaded: " +
            (reason ? reason : "");
    return nullptr;
  }
  void* library = plugin->library_;
  // Initialize is the only export required; it is looked up before any setter, so a library
  // without it gets none of the calls.
  auto initialize = Export<OstrelInitializeFn>(library, "Initialize");
  if (!initialize) {
    error = "The plug-in library " + registration.library + " has no Initialize.";
    return nullptr;
  }
  if (auto f = Export<OstrelSetPluginIdFn>(library, "SetPluginId")) f(pluginId);
  if (auto f = Export<OstrelSetTextFn>(library, "SetPluginName")) f(registration.name.c_str());
  if (auto f = Export<OstrelSetResourceInstanceHandleFn>(library, "SetResourceInstanceHandle")) {
    f(plugin->resources_.get());
  }
  if (auto f = Export<OstrelSetTextFn>(library, "SetHelpFile")) f(registration.helpFile.c_str());
  if (auto f = Export<OstrelSetTextFn>(library, "SetMessageHelpFile")) {
    f(registration.messageHelpFile.c_str());
  }
  // Icons of the plug-in start at index 0 of the host's image lists.
  if (auto f = Export<OstrelSetImageListOffsetFn>(library, "SetImageListOffset")) f(0);
  // Zeroed so an untouched buffer reads back as "".
  char className[kOstrelPluginTextSize] = {};
  char reserved[kOstrelPluginTextSize] = {};
  if (!initialize(className, reserved)) {
    error = "The plug-in " + registration.name + " refused to initialize.";
    return nullptr;
  }
  plugin->rootClass_ = FromBuffer(className);
  if (auto f = Export<OstrelGetPluginCaptionFn>(library, "GetPluginCaption")) {
    char caption[kOstrelPluginTextSize] = {};
    f(caption);
    plugin->caption_ = FromBuffer(caption);
  }
  if (auto f = Export<OstrelGetImageListFn>(library, "GetImageList")) {
    // Both calls write `mask_`; the small list's call runs second, so its mask is the one kept.
    f(1, &plugin->largeBitmap_, &plugin->mask_);
    f(0, &plugin->smallBitmap_, &plugin->mask_);
  }
  if (auto f = Export<OstrelGetSplashUrlFn>(library, "GetSplashUrl")) {
    char url[kOstrelPluginTextSize] = {};
    char parameters[kOstrelPluginTextSize] = {};
    f(url, parameters);
    plugin->splashUrl_ = FromBuffer(url);
    plugin->splashParameters_ = FromBuffer(parameters);
  }
  return plugin;
}

std::unique_ptr<COstrelTreeListItem> OstrelPlugin::CreateRoot(std::string& error) {
  // nullptr when no class of that name is in the class registry.
  std::unique_ptr<COstrelTreeListItem> root = OstrelCreateObject(rootClass_);
  if (!root) {
    error = "The plug-in's root class \"" + rootClass_ + "\" is not registered.";
    return nullptr;
  }
  // Lives until the function returns, so it spans the root's Initialize call.
  OstrelResourceStack resources(ResourceInstance());
  // A nullptr parent makes this the top node; on refusal `root` is destroyed on return.
  if (!root->Initialize(nullptr, caption_)) {
    error = "The plug-in's root node refused to initialize.";
    return nullptr;
  }
  return root;
}
