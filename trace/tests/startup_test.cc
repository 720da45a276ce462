// Settings from "nqTrace.ini": where the ini file is found and how its keys apply.
#include "trace/nqtrace.h"

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "trace/tests/trace_fixture.h"

namespace nqtrace_test {
namespace {

namespace fs = std::filesystem;

using StartUpTest = TraceTest;

// Each case writes an ini and passes a path to the start-up call, then expects tracing on and one
// line in the file the ini names. A path ending in ".ini" or ".INI" is read as the ini itself. Any
// other path makes the call read nqTrace.ini in that path's folder, so "program.ini.so" counts as
// a module, not an ini. Drive-letter paths with either separator lead below the prefix's
// "drive_c".
TEST_F(StartUpTest, IniFileIsThePathOrLiesBesideIt) {
  struct Case {
    std::string iniName;  // written in the test folder
    std::string path;     // given to nqtStartUpTracingFromIni
  };
  const std::string root = Root().string();
  const Case cases[] = {
      {"app.ini", root + "/app.ini"},
      {"other.INI", root + "/other.INI"},
      {"nqTrace.ini", root + "/program.so"},
      {"nqTrace.ini", root + "/program.ini.so"},
      {"prefix/drive_c/progs/nqTrace.ini", "c:\\progs\\prog.dll"},
      {"prefix/drive_c/progs/nqTrace.ini", "c:/progs/prog.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::path traceFile = Root() / "found.log";
    std::string ini = WriteIni(c.iniName, {"tracefile=" + traceFile.string(), "trace=1"});
    nqtStartUpTracingFromIni(c.path.c_str(), nullptr);
    EXPECT_EQ(nqtGetTrace(), 1);
    nqtTrace("line");
    EXPECT_EQ(ReadLines(traceFile).size(), 1u);
    // Both files are removed so that the next case cannot pass on an ini or a line left over from
    // this one.
    fs::remove(ini);
    fs::remove(traceFile);
    nqtSetTrace(0);
  }
}

// The ini's tracefile wins over the caller's default. Without it, the caller's default is used,
// and a null or empty default falls to DefaultTraceFile. "trace=yes" and a missing trace key both
// leave the switch at 0, so no file appears. Blanks around key and value are accepted.
TEST_F(StartUpTest, KeysAndDefaults) {
  struct Case {
    std::vector<std::string> ini;
    const char* defaultFile;
    int expectedSwitch;
    fs::path expectedFile;  // empty: no line expected anywhere
  };
  const fs::path given = Root() / "given.log";
  const fs::path fallback = Root() / "caller-default.log";
  const Case cases[] = {
      {{"tracefile=" + given.string(), "trace=1"}, fallback.c_str(), 1, given},
      {{"trace=1"}, fallback.c_str(), 1, fallback},
      {{"trace=1"}, nullptr, 1, DefaultTraceFile()},
      {{"trace=1"}, "", 1, DefaultTraceFile()},
      {{"tracefile=" + given.string(), "trace=yes"}, nullptr, 0, {}},
      {{"tracefile=" + given.string()}, nullptr, 0, {}},
      {{" trace = 1 ", "tracefile=" + given.string()}, nullptr, 1, given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini[0]);
    nqtStartUpTracingFromIni(WriteIni("keys.ini", c.ini).c_str(), c.defaultFile);
    EXPECT_EQ(nqtGetTrace(), c.expectedSwitch);
    nqtTrace("line");
    // All three candidates are checked in every case, so a line that lands in the wrong file
    // fails, and each is removed so the next case starts with none.
    for (const fs::path& file : {given, fallback, DefaultTraceFile()}) {
      EXPECT_EQ(fs::exists(file), file == c.expectedFile) << file;
      fs::remove(file);
    }
    nqtSetTrace(0);
  }
}

// Switching on after a missing ini writes to the default file, which shows no file name was kept.
TEST_F(StartUpTest, MissingIniLeavesTracingOffWithTheDefaultFile) {
  nqtStartUpTracingFromIni((Root() / "absent.ini").c_str(), nullptr);
  EXPECT_EQ(nqtGetTrace(), 0);
  nqtSetTrace(1);
  nqtTrace("line");
  EXPECT_TRUE(fs::exists(DefaultTraceFile()));
}

struct DlClose {
  void operator()(void* handle) const { dlclose(handle); }
};

// A copy of the test module in the test's folder, loaded.
class ModuleTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    const char* build = getenv("QORV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // The copy makes the folder holding the module, where its nqTrace.ini is looked for, one this
    // test owns and can write into.
    fs::path copy = Root() / "module" / "libtracetestmodule.so";
    fs::create_directories(copy.parent_path());
    fs::copy_file(fs::path(build) / "tests" / "libnqtrace_test_module.so", copy);
    // RTLD_NOW resolves every symbol at load, so a bad copy fails here with dlerror's text rather
    // than later inside a test.
    module_.reset(dlopen(copy.c_str(), RTLD_NOW));
    ASSERT_NE(module_, nullptr) << dlerror();
    WriteIni("module/nqTrace.ini", {"tracefile=" + (Root() / "module.log").string(), "trace=1"});
  }
  void TearDown() override {
    module_.reset();
    TraceTest::TearDown();
  }
  std::unique_ptr<void, DlClose> module_;
};

// A dlopen handle and the address of a function inside the module must both lead to the module's
// folder and its ini.
TEST_F(ModuleTest, IniBesideTheModuleOfAHandleOrAnAddress) {
  void* function = dlsym(module_.get(), "nqtraceTestModuleFunction");
  ASSERT_NE(function, nullptr);
  for (void* handle : {module_.get(), function}) {
    nqtStartUpTracingFromHandle(handle, nullptr);
    EXPECT_EQ(nqtGetTrace(), 1);
    nqtTrace("line");
    EXPECT_EQ(ReadLines(Root() / "module.log").size(), 1u);
    fs::remove(Root() / "module.log");
    nqtSetTrace(0);
  }
}

TEST_F(ModuleTest, UnknownHandleReadsTheIniBesideTheTraceLibrary) {
  // No ini lies beside the trace library in the build: tracing stays off.
  nqtSetTrace(1);
  // A heap address lies in no loaded module. Switching on beforehand shows that the call sets the
  // switch to 0 rather than merely leaving it alone.
  auto notAModule = std::make_unique<int>(0);
  nqtStartUpTracingFromHandle(notAModule.get(), nullptr);
  EXPECT_EQ(nqtGetTrace(), 0);
  EXPECT_FALSE(fs::exists(Root() / "module.log"));
}

}  // namespace
}  // namespace nqtrace_test
