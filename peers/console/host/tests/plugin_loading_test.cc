/*
 * Checks how the host finds, loads and talks to a plug-in. The fixture has already loaded the test
 * plug-in, whose exports log every call. The first test reads that log through dlsym and compares
 * both the calling order and the values the host kept. The other tests cover creating objects by
 * registered class name, picking the plug-in from the command line, reading a registration with a
 * language fallback, and the reasons given when a library or its resource file cannot be used.
 */
#include "peers/console/host/plugin_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "peers/console/host/class_registry.h"
#include "peers/console/host/tests/host_fixture.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace {

using PluginLoading = HostFixture;

TEST_F(PluginLoading, CallsTheExportsInOrderAndCreatesTheRootByClassName) {
  // RTLD_NOLOAD returns a handle only if the fixture already mapped the library, so a null result
  // means the plug-in was never loaded; nothing is loaded afresh. The dlclose below drops only the
  // reference this call added.
  void* library = dlopen((TestPluginDataFolder() + "/libOstrelTestPlugin.so").c_str(),
                         RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto callLog = reinterpret_cast<const char* (*)()>(dlsym(library, "TestPluginCallLog"));
  ASSERT_NE(callLog, nullptr);
  // GetImageList appears twice, once for the large bitmap and once for the small one, matching the
  // two bitmap ids checked below.
  EXPECT_EQ(std::string(callLog()),
            "SetPluginId;SetPluginName;SetResourceInstanceHandle;SetHelpFile;"
            "SetMessageHelpFile;SetImageListOffset;Initialize;GetPluginCaption;"
            "GetImageList;GetImageList;GetSplashUrl;");
  dlclose(library);
  EXPECT_EQ(plugin_->RootClass(), "CTestRootTI");
  EXPECT_EQ(plugin_->Caption(), "Test Console");
  EXPECT_EQ(plugin_->LargeBitmap(), 1006);
  EXPECT_EQ(plugin_->SmallBitmap(), 1005);
  EXPECT_EQ(plugin_->MaskColour(), 0xFF00FFu);
  EXPECT_EQ(plugin_->SplashParameters(), "companyname=Quintaris");
  ASSERT_NE(console_->Root(), nullptr);
  EXPECT_EQ(console_->Root()->Id(), "Test Console");
  EXPECT_EQ(OstrelClassName(*console_->Root()), "CTestRootTI");
  // The root handed its icons to the host's image lists.
  EXPECT_EQ(console_->Image(16, 1), "folder.svg");
  EXPECT_EQ(console_->Image(32, 3), "list.svg");
}

TEST_F(PluginLoading, CreatesRegisteredClassesByName) {
  auto folder = OstrelCreateObject("CTestFolderTI");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(OstrelClassName(*folder), "CTestFolderTI");
  // An unregistered class name yields null.
  EXPECT_EQ(OstrelCreateObject("CNoSuchTI"), nullptr);
}

TEST(PluginArgument, PicksThePluginNamedOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* name;
  };
  const Case kCases[] = {
      {{"-plugin:Calvara Pelloric Server "}, "Calvara Pelloric Server"},  // as the launcher passes it
      {{"--port", "0", "-PLUGIN:Test Plugin"}, "Test Plugin"},
      {{"--no-browser"}, ""},
  };
  // The switch matches without regard to case, trailing spaces are trimmed from the name, and the
  // switch is found among other arguments. Without it the result is empty.
  for (const Case& c : kCases) EXPECT_EQ(OstrelPluginArgument(c.args), c.name);
}

TEST(PluginRegistration, ReportsMissingPluginsAndFallsBackToAnotherLanguage) {
  qorv::testing::TempPrefix prefix("ostrel_registration");
  OstrelPluginRegistration registration;
  std::string error;
  // An unknown plug-in fails, with its name in the error.
  EXPECT_FALSE(OstrelReadRegistration("Nobody", "ENU", registration, error));
  EXPECT_NE(error.find("Nobody"), std::string::npos);

  RegisterTestPlugin();
  EXPECT_EQ(OstrelRegisteredPlugins(), std::vector<std::string>{kTestPluginName});
  // Asked for DEU while only ENU is registered, the read succeeds and reports ENU as both the
  // language and the resource file's language.
  ASSERT_TRUE(OstrelReadRegistration(kTestPluginName, "DEU", registration, error)) << error;
  EXPECT_EQ(registration.language, "ENU");
  EXPECT_NE(registration.resourceFile.find("test_plugin.ENU"), std::string::npos);
}

// Only the ENU resource path is registered. A file for the user's language is then taken from the
// same folder when one exists, matched without regard to case, and the requested spelling is kept:
// deu gives plugin.DEU with language deu. FRA has no file and falls back to ENU.
TEST(PluginRegistration, TakesTheResourceFileOfTheUsersLanguageBesideTheRegisteredOne) {
  qorv::testing::TempPrefix prefix("ostrel_language");
  RegisterTestPlugin();
  std::string english = prefix.path().string() + "/plugin.ENU";
  std::string german = prefix.path().string() + "/plugin.DEU";
  ASSERT_EQ(platform::RegSetString(platform::RegRoot::kLocalMachine,
                                   std::string("Software\\Quintaris\\Ostrel2.1\\Plugins\\") +
                                       kTestPluginName + "\\Locale\\ENU",
                                   "ResourceDLL", english),
            0);
  // Both files are created empty; only their existence matters here.
  for (const std::string& file : {english, german}) {
    FILE* out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fclose(out);
  }
  struct Case {
    const char* language;
    const char* file;
    const char* chosen;
  };
  const Case kCases[] = {{"DEU", "plugin.DEU", "DEU"}, {"deu", "plugin.DEU", "deu"},
                         {"FRA", "plugin.ENU", "ENU"}, {"ENU", "plugin.ENU", "ENU"}};
  for (const Case& c : kCases) {
    OstrelPluginRegistration registration;
    std::string error;
    ASSERT_TRUE(OstrelReadRegistration(kTestPluginName, c.language, registration, error)) << error;
    EXPECT_EQ(platform::BaseName(registration.resourceFile), c.file) << c.language;
    EXPECT_EQ(registration.language, c.chosen) << c.language;
  }
}

TEST(PluginLoad, FailsWithAReasonForAMissingLibraryOrBadResources) {
  qorv::testing::TempPrefix prefix("ostrel_badplugin");
  OstrelPluginRegistration registration;
  registration.name = "Broken";
  registration.library = prefix.path().string() + "/libnothing.so";
  std::string error;
  // The library path points at a file that does not exist.
  EXPECT_EQ(OstrelPlugin::Load(registration, 1, error), nullptr);
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;

  registration.resourceFile = prefix.path().string() + "/bad.ENU";
  FILE* file = fopen(registration.resourceFile.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs("{ not json", file);
  fclose(file);
  error.clear();
  // With a resource file that is not valid JSON, the error must now mention the bad resource file.
  EXPECT_EQ(OstrelPlugin::Load(registration, 1, error), nullptr);
  EXPECT_NE(error.find("bad resource file"), std::string::npos) << error;
}

}  // namespace
