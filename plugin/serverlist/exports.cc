// The plain functions the console host calls to load the plug-in: its settings, the
// root node's class name, its caption, image list and splash page.
#include <algorithm>
#include <cstring>
#include <string>

#include "peers/console/host/plugin_exports.h"
#include "plugin/framework/plugin_base.h"
#include "plugin/framework/plugin_settings.h"

// Default visibility and C linkage let the host find each function by its plain name.
#define QORV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kIdsCompanyName = 20002;

// Copies at most kOstrelPluginTextSize - 1 characters and always ends the text with a NUL, so
// longer text is cut; a null buffer is skipped.
void CopyOut(char* buffer, const std::string& text) {
  if (!buffer) return;
  size_t length = std::min(text.size(), static_cast<size_t>(kOstrelPluginTextSize - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Null becomes "", so a std::string is never built from a null pointer.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

QORV_PLUGIN_EXPORT void SetPluginId(int id) { Settings().id = id; }
QORV_PLUGIN_EXPORT void SetPluginName(const char* name) { Settings().name = Text(name); }
QORV_PLUGIN_EXPORT void SetResourceInstanceHandle(void* instance) { Settings().resources = instance; }
QORV_PLUGIN_EXPORT void SetHelpFile(const char* path) { Settings().helpFile = Text(path); }
QORV_PLUGIN_EXPORT void SetMessageHelpFile(const char* path) { Settings().messageHelpFile = Text(path); }
QORV_PLUGIN_EXPORT void SetImageListOffset(int offset) { Settings().imageListOffset = offset; }

QORV_PLUGIN_EXPORT int Initialize(char* className, char* reserved) {
  CopyOut(className, "CServerTIEnum");
  CopyOut(reserved, "");
  return 1;
}

QORV_PLUGIN_EXPORT void GetPluginCaption(char* buffer) {
  if (!buffer) return;
  PluginSettings& settings = Settings();
  // The alternative caption is used when the buffer already holds text and the last caption was
  // the alternative one; a pending once flag forces it a single time and is then cleared.
  bool alternative = buffer[0] != '\0' && settings.lastCaptionAlternative;
  if (settings.captionOncePending) {
    settings.captionOncePending = false;
    alternative = true;
  }
  CopyOut(buffer, PluginString(alternative ? kIdsPluginCaptionAlternative : kIdsPluginCaption));
}

QORV_PLUGIN_EXPORT void GetSDKVersion(unsigned* major, unsigned* minor) {
  if (major) *major = 0x20001;
  if (minor) *minor = 0x2F0000;
}

QORV_PLUGIN_EXPORT void GetBuildType(int* a, int* b) {
  if (a) *a = 1;
  if (b) *b = 0;
}

QORV_PLUGIN_EXPORT int GetImageList(int large, int* bitmap, unsigned* mask) {
  // Picks the large or small bitmap by the flag.
  if (bitmap) *bitmap = large ? 1006 : 1005;
  if (mask) *mask = 0xFF00FF;
  return 1;
}

QORV_PLUGIN_EXPORT void GetSplashUrl(char* url, char* parameters) {
  std::string folder = Settings().installFolder;
  // Adds a slash only when one is needed, so "/opt/q" gives "/opt/q/html/qorv_splash.htm" and
  // "/opt/q/" gives the same path; an empty folder gives "/html/qorv_splash.htm".
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  CopyOut(url, folder + "html/qorv_splash.htm");
  CopyOut(parameters, "companyname=" + PluginString(kIdsCompanyName));
}

QORV_PLUGIN_EXPORT int GetTipOfTheDayStartIndex() { return 11005; }
