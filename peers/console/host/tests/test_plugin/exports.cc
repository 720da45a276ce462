// The plug-in's exports. Each call is appended to a log the tests read through
// TestPluginCallLog, so the host's calling order can be checked.
#include <cstring>
#include <string>

#include "peers/console/host/plugin_exports.h"
#include "peers/console/host/tests/test_plugin/settings.h"

// C linkage and default visibility keep these names unmangled and visible, so the host and the
// tests can find them with dlsym.
#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Each export appends its name and a semicolon. The log lasts as long as the library stays loaded.
std::string gCallLog;
void Called(const char* name) { gCallLog += std::string(name) + ";"; }

void CopyOut(char* buffer, const std::string& text) {
  // Truncates to kOstrelPluginTextSize - 1 bytes so the terminator fits. Every buffer passed in
  // must therefore hold at least kOstrelPluginTextSize bytes.
  size_t length = std::min(text.size(), static_cast<size_t>(kOstrelPluginTextSize - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}
}  // namespace

// The pointer stays valid only until the next logged call changes gCallLog.
TEST_PLUGIN_EXPORT const char* TestPluginCallLog() { return gCallLog.c_str(); }

TEST_PLUGIN_EXPORT void SetPluginId(int id) {
  Called("SetPluginId");
  TestSettings().id = id;
}
TEST_PLUGIN_EXPORT void SetPluginName(const char* name) {
  Called("SetPluginName");
  TestSettings().name = name ? name : "";
}
TEST_PLUGIN_EXPORT void SetResourceInstanceHandle(void* instance) {
  Called("SetResourceInstanceHandle");
  TestSettings().resources = instance;
}
TEST_PLUGIN_EXPORT void SetHelpFile(const char* path) {
  Called("SetHelpFile");
  TestSettings().helpFile = path ? path : "";
}
TEST_PLUGIN_EXPORT void SetMessageHelpFile(const char* path) {
  Called("SetMessageHelpFile");
  TestSettings().messageHelpFile = path ? path : "";
}
TEST_PLUGIN_EXPORT void SetImageListOffset(int offset) {
  Called("SetImageListOffset");
  TestSettings().imageListOffset = offset;
}
// Gives the class name the host uses to create the root, and returns 1 for success.
TEST_PLUGIN_EXPORT int Initialize(char* className, char* reserved) {
  Called("Initialize");
  CopyOut(className, "CTestRootTI");
  CopyOut(reserved, "");
  return 1;
}
TEST_PLUGIN_EXPORT void GetPluginCaption(char* buffer) {
  Called("GetPluginCaption");
  CopyOut(buffer, "Test Console");
}
// The flag picks the large or small bitmap id; both sizes get the same mask.
TEST_PLUGIN_EXPORT int GetImageList(int large, int* bitmap, unsigned* mask) {
  Called("GetImageList");
  *bitmap = large ? 1006 : 1005;
  *mask = 0xFF00FF;
  return 1;
}
TEST_PLUGIN_EXPORT void GetSplashUrl(char* url, char* parameters) {
  Called("GetSplashUrl");
  // The splash page lies under the plug-in's data folder taken from the settings.
  CopyOut(url, TestSettings().folder + "/html/splash.htm");
  CopyOut(parameters, "companyname=Quintaris");
}
