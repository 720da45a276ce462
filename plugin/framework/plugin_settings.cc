/*
 * Creates the process's settings on first call, setting installFolder to the directory of the
 * module that contains Settings itself.
 */
#include "plugin/framework/plugin_settings.h"

#include "platform/paths.h"

PluginSettings& Settings() {
  static PluginSettings settings = [] {
    PluginSettings initial;
    initial.installFolder =
        platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&Settings)));
    return initial;
  }();
  return settings;
}
