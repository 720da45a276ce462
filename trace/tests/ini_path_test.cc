// Which ini file a path leads to.
#include "trace/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"

namespace nqtrace {
namespace {

// In "/opt/app.ini/stub" the last dot is in a folder name, so ".ini/stub" is not ".ini" and the
// folder rule applies. An empty path has no separator and gives the bare file name.
TEST(IniPathTest, PathOrFileBesideIt) {
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"/opt/app/settings.ini", "/opt/app/settings.ini"},
      {"c:\\app\\SETTINGS.INI", "c:\\app\\SETTINGS.INI"},
      {"/opt/app/libstub.so", "/opt/app/nqTrace.ini"},
      {"c:\\Program Files\\app\\stub.dll", "c:\\Program Files\\app\\nqTrace.ini"},
      {"c:/mixed\\app/stub.dll", "c:/mixed\\app/nqTrace.ini"},
      {"/opt/app.ini/stub", "/opt/app.ini/nqTrace.ini"},
      {"/opt/app/stub.ini.bak", "/opt/app/nqTrace.ini"},
      {"stub.dll", "nqTrace.ini"},
      {"", "nqTrace.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(IniFileFor(c.path), c.expected) << c.path;
}

TEST(IniPathTest, NoPathMeansBesideTheModuleOfTheTraceCode) {
  // Linked statically here, the trace code lives in this test program.
  std::string program = platform::ModuleFileName(reinterpret_cast<const void*>(&IniFileFor));
  ASSERT_FALSE(program.empty());
  // The expected value is built with DirName and "/", which assumes the module path uses '/'
  // separators.
  EXPECT_EQ(IniFileFor(nullptr), platform::DirName(program) + "/nqTrace.ini");
}

}  // namespace
}  // namespace nqtrace
