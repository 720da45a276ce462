/*
 * Tests the console setup library's exported functions through the SetupWorld fixture, which
 * exposes each installer run, the response file a run used, the broadcasts sent, and exit codes it
 * can force on the installer. Most tests register or deregister plug-ins through Register, then
 * read back the Ostrel2.1 keys, the plug-in and locale subkeys, the machine search path and the
 * console folder on disk. The later tests cover installer exit codes, a missing installer, an
 * unwritable response file, a registry that cannot grow, the previous console's keys, image
 * copying, the disk-space record, string queries and the library's ordinal table.
 */
#include "setup/ostrelsetup.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "setup/tests/setup_test_support.h"

namespace {

using platform::RegRoot;
using setup_test::ReadFile;
using setup_test::SetupWorld;
using setup_test::WriteFile;

constexpr const char* kConsole = "Software\\Quintaris\\Ostrel2.1";
constexpr const char* kPlugins = "Software\\Quintaris\\Ostrel2.1\\Plugins";
constexpr const char* kPrevious = "Software\\Quintaris\\Ostrel2.0";
constexpr const char* kEnvironment =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// The plug-in name most tests register under; other tests use other names to have several plug-ins
// at once.
constexpr const char* kPlugin = "Calvara Pelloric Server";
constexpr const char* kBrowser = "SOFTWARE\\Microsoft\\Internet Explorer";

std::string PluginKey(const std::string& name) {
  return std::string(kPlugins) + "\\" + name;
}
// Each language of a plug-in has its own subkey under Locale, named by the language code as given.
std::string LocaleKey(const std::string& name, const std::string& language) {
  return PluginKey(name) + "\\Locale\\" + language;
}

// Fails the test, naming the key and value, when the string cannot be read.
std::string MachineString(const std::string& key, const std::string& name) {
  std::string value;
  EXPECT_EQ(platform::RegGetString(RegRoot::kLocalMachine, key, name, value), 0) << key << name;
  return value;
}

bool MachineKeyExists(const std::string& key) {
  return platform::RegOpenKey(RegRoot::kLocalMachine, key) == 0;
}

class OstrelSetupTest : public SetupWorld {
 protected:
  // The DLL path is built from the plug-in name, so two plug-ins get different PluginDLL values;
  // flags default to 1.
  int Register(const char* name, const char* language, uint32_t flags = 1) {
    std::string dll = std::string("C:\\Plugins\\") + name + ".dll";
    return RegisterOstrelPlugin(name, language, flags, dll.c_str(), "C:\\Plugins\\res.dll",
                                "C:\\Plugins\\help.chm", "C:\\Plugins\\msg.chm",
                                installerFolder.c_str());
  }
  std::string SearchPath() {
    std::string path;
    platform::RegGetString(RegRoot::kLocalMachine, kEnvironment, "Path", path);
    return path;
  }
};

TEST_F(OstrelSetupTest, BadLanguageRefusedBeforeAnythingIsTouched) {
  // Null, empty, one-letter and four-letter codes are refused; the later tests show two- and
  // three-letter codes are accepted.
  for (const char* language : {static_cast<const char*>(nullptr), "", "E", "ENGL"}) {
    EXPECT_EQ(Register(kPlugin, language, 0), 1) << (language ? language : "(null)");
  }
  // A plug-in name that would address the Plugins key itself is refused the same way.
  EXPECT_EQ(Register("", "ENU"), 1);
  // A backslash would make the name two key levels; a slash is accepted as part of one key, as
  // PluginNameWithSlashIsOneKey shows.
  EXPECT_EQ(Register("a\\b", "ENU"), 1);
  // Together these show a refused call ran no installer, sent no broadcast, wrote no response
  // file, created no shared-applications folder and wrote no console key.
  EXPECT_TRUE(InstallerRuns().empty());
  EXPECT_TRUE(Broadcasts().empty());
  EXPECT_FALSE(std::filesystem::exists(temp + "OST19D9.TMP"));
  EXPECT_FALSE(platform::PathExists("C:\\QN_APPSW"));
  EXPECT_FALSE(MachineKeyExists(kConsole));
}

TEST_F(OstrelSetupTest, PrerequisiteCheck) {
  struct Case {
    const char* system;   // QORV_WINDOWS_VERSION, nullptr for this system
    const char* browser;  // nullptr: no value
    int expected;
  };
  // Read row by row: a system of NT 3.51 gives 258 whatever the browser version, 9x 3.10 passes,
  // and on this system a missing, unparsable or 4.72 browser version gives 257 while 5.00 and
  // above pass.
  const Case kCases[] = {
      {"NT 3.51", "6.0", 258},     {"NT 3.51", nullptr, 258},  {"9x 3.10", "6.0", 0},
      {nullptr, "4.72.3110", 257}, {nullptr, nullptr, 257},    {nullptr, "junk", 257},
      {nullptr, "5.00.2920", 0},   {"NT 4.0", "11.0.9600", 0},
  };
  for (const Case& c : kCases) {
    if (c.system) {
      // The variable stays set from the previous row, so each row sets or clears it explicitly.
      setenv("QORV_WINDOWS_VERSION", c.system, 1);
    } else {
      unsetenv("QORV_WINDOWS_VERSION");
    }
    if (c.browser) {
      platform::RegSetString(RegRoot::kLocalMachine, kBrowser, "Version", c.browser);
    } else {
      platform::RegDeleteValue(RegRoot::kLocalMachine, kBrowser, "Version");
    }
    EXPECT_EQ(CheckOstrelPreReqs(), c.expected)
        << (c.system ? c.system : "-") << " " << (c.browser ? c.browser : "-");
    // A failing prerequisite makes Register return the same code before any installer run.
    if (c.expected != 0) {
      EXPECT_EQ(Register(kPlugin, "ENU"), c.expected);
    }
  }
  EXPECT_TRUE(InstallerRuns().empty());
  EXPECT_FALSE(MachineKeyExists(kConsole));
}

TEST_F(OstrelSetupTest, FirstRegistrationInstallsConsoleAndRegisters) {
  EXPECT_FALSE(IsOstrelInstalled());
  // Flags of 5 let the RegFlag check below show the value is stored as given rather than reduced
  // to a bit.
  EXPECT_EQ(Register(kPlugin, "ENU", 5), 0);

  ASSERT_TRUE(IsOstrelInstalled());
  char buffer[kOstrelPathSize];
  ASSERT_TRUE(GetOstrelPath(buffer));
  EXPECT_STREQ(buffer, "C:\\QN_APPSW\\Ostrel");
  ASSERT_TRUE(GetOstrelCoreExecutable(buffer));
  // The core executable is the console Path value followed by "\Ostrel21".
  EXPECT_STREQ(buffer, "C:\\QN_APPSW\\Ostrel\\Ostrel21");
  ASSERT_TRUE(GetOstrelVersion(buffer));
  EXPECT_STREQ(buffer, "2.1.0.4");

  EXPECT_EQ(GetOstrelPluginNum(), 1);
  EXPECT_TRUE(IsOstrelPluginInstalled(kPlugin, nullptr));
  // The language lookup ignores case: "enu" finds the ENU subkey.
  EXPECT_TRUE(IsOstrelPluginInstalled(kPlugin, "enu"));
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, "DEU"));
  EXPECT_EQ(MachineString(PluginKey(kPlugin), "PluginDLL"),
            "C:\\Plugins\\Calvara Pelloric Server.dll");
  uint32_t flags = 0;
  EXPECT_EQ(platform::RegGetDword(RegRoot::kLocalMachine, PluginKey(kPlugin), "RegFlag", flags), 0);
  EXPECT_EQ(flags, 5u);
  EXPECT_EQ(MachineString(LocaleKey(kPlugin, "ENU"), "ResourceDLL"), "C:\\Plugins\\res.dll");
  EXPECT_EQ(MachineString(LocaleKey(kPlugin, "ENU"), "HelpFile"), "C:\\Plugins\\help.chm");
  EXPECT_EQ(MachineString(LocaleKey(kPlugin, "ENU"), "MessageHelpFile"), "C:\\Plugins\\msg.chm");

  // One installer run, with the command line and response file of a first installation.
  auto runs = InstallerRuns();
  ASSERT_EQ(runs.size(), 1u);
  // The installer's run is recorded as text; the response file path is the temp folder followed by
  // OST19D9.TMP.
  EXPECT_NE(runs[0].find("\t-O -A -V -XC -R" + temp + "OST19D9.TMP"), std::string::npos) << runs[0];
  // On a first installation always_replace_file is "Yes";
  // LaterRegistrationUpgradesWithoutReplacingFiles shows "No" once the console exists.
  EXPECT_EQ(InstallerResponse(1),
            "[bypassui]\n[bypass_no_write_access]\n[bypass_inuse_message]\n[product_list]\n1\n"
            "[destination_path]\n1,\"C:\\QN_APPSW\"\n[always_replace_file]\n\"Yes\"\n"
            "[qnapps_path]\n\"C:\\QN_APPSW\"\n");
  // The response file is removed after use.
  EXPECT_FALSE(std::filesystem::exists(temp + "OST19D9.TMP"));
  // The console folder is on the search path, written as an expandable string.
  platform::RegValue path;
  ASSERT_EQ(platform::RegGetValue(RegRoot::kLocalMachine, kEnvironment, "Path", path), 0);
  EXPECT_EQ(path.type, platform::RegType::kExpandString);
  EXPECT_EQ(path.text, "C:\\QN_APPSW\\Ostrel");
}

TEST_F(OstrelSetupTest, LaterRegistrationUpgradesWithoutReplacingFiles) {
  // Setting PATH in qni.ini moves the shared-applications folder, so every path below is under
  // D:\Shared rather than the drive default.
  platform::WriteProfileString(platform::WindowsFolder() + "/qni.ini", "QN_APPS", "PATH",
                               "D:\\Shared");
  ASSERT_EQ(Register("First", "ENU"), 0);
  ASSERT_EQ(Register("Second", "DEU"), 0);
  EXPECT_EQ(GetOstrelPluginNum(), 2);
  // A later registration runs the installer again, so the second response is checked.
  EXPECT_EQ(InstallerResponse(2),
            "[bypassui]\n[bypass_no_write_access]\n[bypass_inuse_message]\n[product_list]\n1\n"
            "[destination_path]\n1,\"D:\\Shared\"\n[always_replace_file]\n\"No\"\n"
            "[qnapps_path]\n\"D:\\Shared\"\n");
  char path[kOstrelPathSize];
  ASSERT_TRUE(GetOstrelPath(path));
  EXPECT_STREQ(path, "D:\\Shared\\Ostrel");
}

TEST_F(OstrelSetupTest, NewLanguageReplacesOneOfTheSameStem) {
  // ENG, DEU and then ENU: ENU has the stem EN of ENG, so ENG is replaced while DEU, of another
  // stem, stays.
  ASSERT_EQ(Register(kPlugin, "ENG"), 0);
  ASSERT_EQ(Register(kPlugin, "DEU"), 0);
  ASSERT_EQ(Register(kPlugin, "ENU"), 0);
  EXPECT_FALSE(MachineKeyExists(LocaleKey(kPlugin, "ENG")));
  EXPECT_TRUE(MachineKeyExists(LocaleKey(kPlugin, "ENU")));
  EXPECT_TRUE(MachineKeyExists(LocaleKey(kPlugin, "DEU")));

  // When the plug-in already has the exact language, its relatives stay.
  ASSERT_EQ(platform::RegCreateKey(RegRoot::kLocalMachine, LocaleKey(kPlugin, "ENA")), 0);
  // ENU already exists, compared without case, so no relative is removed and ENA, created by hand
  // above, survives.
  ASSERT_EQ(Register(kPlugin, "enu"), 0);
  EXPECT_TRUE(MachineKeyExists(LocaleKey(kPlugin, "ENA")));
  // A two-letter code counts as the stem too.
  ASSERT_EQ(Register(kPlugin, "DE"), 0);
  EXPECT_FALSE(MachineKeyExists(LocaleKey(kPlugin, "DEU")));
  EXPECT_TRUE(MachineKeyExists(LocaleKey(kPlugin, "DE")));
}

TEST_F(OstrelSetupTest, ConsoleFolderAppendedToSearchPathOnce) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Each row is registered twice in a row; the folder is appended at most once. Matching ignores
  // case and a trailing backslash, and only a whole entry counts.
  const Case kCases[] = {
      {"C:\\Windows", "C:\\Windows;C:\\QN_APPSW\\Ostrel"},
      {"c:\\windows;c:\\qn_appsw\\OSTREL", "c:\\windows;c:\\qn_appsw\\OSTREL"},
      {"C:\\QN_APPSW\\OSTREL\\;C:\\Windows", "C:\\QN_APPSW\\OSTREL\\;C:\\Windows"},
      // A longer folder that merely starts with the console folder is another folder.
      {"C:\\QN_APPSW\\Ostrel\\bin", "C:\\QN_APPSW\\Ostrel\\bin;C:\\QN_APPSW\\Ostrel"},
  };
  for (const Case& c : kCases) {
    // The final true writes Path as an expandable string, the type
    // FirstRegistrationInstallsConsoleAndRegisters expects the library to write.
    platform::RegSetString(RegRoot::kLocalMachine, kEnvironment, "Path", c.before, true);
    ASSERT_EQ(Register(kPlugin, "ENU"), 0);
    ASSERT_EQ(Register(kPlugin, "ENU"), 0);
    EXPECT_EQ(SearchPath(), c.after) << c.before;
  }
}

TEST_F(OstrelSetupTest, PluginNameWithSlashIsOneKey) {
  ASSERT_EQ(Register("Nested/Plug", "ENU"), 0);
  EXPECT_EQ(GetOstrelPluginNum(), 1);
  EXPECT_TRUE(IsOstrelPluginInstalled("Nested/Plug", "ENU"));
  EXPECT_FALSE(IsOstrelPluginInstalled("Nested", nullptr));

  // Deregistering returns 1 here; removing the only plug-in also removed the console.
  EXPECT_EQ(DeregisterOstrelPlugin("Nested/Plug", nullptr, 1), 1);
  EXPECT_EQ(GetOstrelPluginNum(), 0);
  // Had the slash split the name, a Nested key would be left behind.
  EXPECT_FALSE(MachineKeyExists(PluginKey("Nested")));
  EXPECT_FALSE(IsOstrelInstalled());  // the last plug-in took the console with it
}

// Code-page 1252 text from the caller and from qni.ini: the hive holds it as UTF-8, the
// caller gets it back in its code page, and the search path sees one form.
TEST_F(OstrelSetupTest, CodePageTextIsStoredAsUtf8AndRegisteredOnce) {
  // The folder name and the plug-in name carry a high byte of code page 1252, so every stored path
  // passes through conversion.
  platform::WriteProfileString(platform::WindowsFolder() + "/qni.ini", "QN_APPS", "PATH",
                               "C:\\Caf\xE9");
  const char* name = "Plug-in \xE0 part";
  // Three identical registrations check that the search path gains the folder once, even though
  // the library compares against its UTF-8 form in the hive.
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(RegisterOstrelPlugin(name, "FRA", 1, "C:\\Caf\xE9\\plug.dll", "C:\\r\xE9s.dll", "",
                                   "", installerFolder.c_str()),
              0);
  }
  // The hive holds UTF-8, while the getters below return the caller's code-page form.
  EXPECT_EQ(SearchPath(), "C:\\Caf\xC3\xA9\\Ostrel");
  EXPECT_EQ(MachineString(PluginKey("Plug-in \xC3\xA0 part"), "PluginDLL"),
            "C:\\Caf\xC3\xA9\\plug.dll");
  EXPECT_EQ(MachineString(LocaleKey("Plug-in \xC3\xA0 part", "FRA"), "ResourceDLL"),
            "C:\\r\xC3\xA9s.dll");
  EXPECT_TRUE(IsOstrelPluginInstalled(name, "FRA"));
  char buffer[kOstrelPathSize];
  ASSERT_TRUE(GetOstrelPath(buffer));
  EXPECT_STREQ(buffer, "C:\\Caf\xE9\\Ostrel");
  ASSERT_TRUE(GetOstrelCoreExecutable(buffer));
  EXPECT_STREQ(buffer, "C:\\Caf\xE9\\Ostrel\\Ostrel21");
  // Checks the whole hive file, not just the values read here.
  EXPECT_TRUE(platform_test::IsValidUtf8(ReadFile(platform::HivePath(RegRoot::kLocalMachine))));

  // The uninstall command read back from the hive reaches the installed folder.
  ASSERT_TRUE(platform::IsFolder("C:\\Caf\xE9\\Ostrel"));
  // Deregistering has to turn the hive's UTF-8 uninstall command back into a path that reaches the
  // code-page folder.
  EXPECT_EQ(DeregisterOstrelPlugin(name, nullptr, 1), 1);
  EXPECT_FALSE(IsOstrelInstalled());
  EXPECT_FALSE(platform::PathExists("C:\\Caf\xE9\\Ostrel"));
}

TEST_F(OstrelSetupTest, LastDeregistrationUninstallsConsole) {
  // Another user's settings of the console go with it.
  platform::RegSetString(RegRoot::kUsers, "someone\\Software\\Quintaris\\Ostrel2.1", "x", "1");
  platform::RegCreateKey(RegRoot::kUsers, "someone\\Software\\Quintaris\\Ostrel2.1 Unicode");
  platform::RegSetString(RegRoot::kUsers, "someone\\Software\\Quintaris\\Keep", "x", "1");
  ASSERT_EQ(Register("First", "ENU"), 0);
  ASSERT_EQ(Register("Second", "ENU"), 0);
  ASSERT_TRUE(platform::IsFolder("C:\\QN_APPSW\\Ostrel"));
  ASSERT_TRUE(platform::PathExists("C:\\Windows\\Ostrel21Setup.log"));
  ASSERT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, kConsole), 0);

  // Removing one of two plug-ins leaves the console, its folder and the broadcast list untouched.
  EXPECT_EQ(DeregisterOstrelPlugin("First", nullptr, 1), 1);
  EXPECT_TRUE(IsOstrelInstalled());
  EXPECT_FALSE(IsOstrelPluginInstalled("First", nullptr));
  EXPECT_TRUE(platform::IsFolder("C:\\QN_APPSW\\Ostrel"));
  EXPECT_TRUE(Broadcasts().empty());

  EXPECT_EQ(DeregisterOstrelPlugin("Second", nullptr, 1), 1);
  EXPECT_FALSE(IsOstrelInstalled());
  EXPECT_EQ(GetOstrelPluginNum(), 0);
  // The folder and the setup log in the Windows folder disappear because the uninstaller ran.
  EXPECT_FALSE(platform::PathExists("C:\\QN_APPSW\\Ostrel"));  // the uninstaller ran
  EXPECT_FALSE(platform::PathExists("C:\\Windows\\Ostrel21Setup.log"));
  EXPECT_FALSE(MachineKeyExists("Software\\Quintaris\\Ostrel2.1 Unicode"));
  EXPECT_NE(platform::RegOpenKey(RegRoot::kCurrentUser, kConsole), 0);
  EXPECT_NE(platform::RegOpenKey(RegRoot::kUsers, "someone\\Software\\Quintaris\\Ostrel2.1"), 0);
  EXPECT_NE(
      platform::RegOpenKey(RegRoot::kUsers, "someone\\Software\\Quintaris\\Ostrel2.1 Unicode"), 0);
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kUsers, "someone\\Software\\Quintaris\\Keep"), 0);
  auto broadcasts = Broadcasts();
  ASSERT_EQ(broadcasts.size(), 1u);
  // Exactly one broadcast, of the current console's terminate message, sent only when the last
  // plug-in goes.
  EXPECT_EQ(broadcasts[0].rfind("Ostrel2.1_Terminate\t", 0), 0u);
  char buffer[kOstrelPathSize];
  EXPECT_FALSE(GetOstrelPath(buffer));
}

TEST_F(OstrelSetupTest, DeregisteringOneLanguageKeepsThePlugin) {
  ASSERT_EQ(Register(kPlugin, "ENU"), 0);
  ASSERT_EQ(Register(kPlugin, "DEU"), 0);
  // Return values are not checked here; only the effect on the languages is.
  DeregisterOstrelPlugin(kPlugin, "DEU", 1);
  EXPECT_TRUE(IsOstrelPluginInstalled(kPlugin, nullptr));
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, "DEU"));
  EXPECT_TRUE(IsOstrelInstalled());
  DeregisterOstrelPlugin(kPlugin, "ENU", 1);
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, nullptr));
  EXPECT_FALSE(IsOstrelInstalled());
}

TEST_F(OstrelSetupTest, ExitCodeSevenRunsInstallerOnceMoreAfterBroadcast) {
  // Forces the installer's exit codes for successive runs; only the first two are consumed here.
  ForceInstallerExits({7, 0});
  EXPECT_EQ(Register(kPlugin, "ENU"), 0);
  auto runs = InstallerRuns();
  ASSERT_EQ(runs.size(), 2u);
  // Each recorded run carries how many broadcasts preceded it: the retry comes after one
  // broadcast.
  EXPECT_NE(runs[0].find("broadcasts=0\texit=7"), std::string::npos) << runs[0];
  EXPECT_NE(runs[1].find("broadcasts=1\texit=0"), std::string::npos) << runs[1];
  EXPECT_TRUE(IsOstrelPluginInstalled(kPlugin, "ENU"));
}

TEST_F(OstrelSetupTest, ExitCodeSevenTwiceGivesUpWithoutConsole) {
  // A second 7 is not retried again: Register reports 7, and with no console installed the plug-in
  // is not registered.
  ForceInstallerExits({7, 7, 0});
  EXPECT_EQ(Register(kPlugin, "ENU"), 7);
  EXPECT_EQ(InstallerRuns().size(), 2u);
  EXPECT_EQ(Broadcasts().size(), 1u);
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, nullptr));
}

TEST_F(OstrelSetupTest, InstallerResultsDecideRegistration) {
  ASSERT_EQ(Register("Other", "ENU"), 0);  // the console is installed from here on
  struct Case {
    int exitCode;
    int expected;
    bool registered;
  };
  // With a console already present: exit 3 is reported as 3 and exit 0x15 as 5, both without
  // registering, while 7 and 0 register. Unlike a first installation, 7 twice still registers
  // here.
  const Case kCases[] = {{3, 3, false}, {0x15, 5, false}, {7, 7, true}, {0, 0, true}};
  for (const Case& c : kCases) {
    // Clears the previous row's registration so each row starts unregistered.
    DeregisterOstrelPlugin(kPlugin, nullptr, 1);
    ForceInstallerExits({c.exitCode, c.exitCode});
    EXPECT_EQ(Register(kPlugin, "ENU"), c.expected) << c.exitCode;
    EXPECT_EQ(IsOstrelPluginInstalled(kPlugin, "ENU") != 0, c.registered) << c.exitCode;
  }
}

TEST_F(OstrelSetupTest, InstallerNotFound) {
  std::filesystem::remove(installerFolder + "/Ostrelsetup.exe");
  // 13 when the installer is missing and there is no console to fall back on.
  EXPECT_EQ(Register(kPlugin, "ENU"), 13);
  EXPECT_FALSE(IsOstrelInstalled());

  // With a console already there, registration goes ahead and reports 13.
  platform::RegSetString(RegRoot::kLocalMachine, kConsole, "Path", "C:\\Console");
  EXPECT_EQ(Register(kPlugin, "ENU"), 13);
  EXPECT_TRUE(IsOstrelPluginInstalled(kPlugin, "ENU"));
  // The search path, empty before, now holds the console Path value.
  EXPECT_EQ(SearchPath(), "C:\\Console");
}

TEST_F(OstrelSetupTest, InstallerSuccessWithoutConsoleIsNotSuccess) {
  ForceInstallerExits({0});
  // Replaces the installer with a shell script that exits 0 and installs nothing, so success is
  // reported with no console keys written.
  std::filesystem::path fake = installerFolder + "/Ostrelsetup.exe";
  std::filesystem::remove(fake);
  WriteFile(fake, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  // An exit of 0 without a console afterwards is reported as 13, the same code as a missing
  // installer.
  EXPECT_EQ(Register(kPlugin, "ENU"), 13);
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, nullptr));
}

TEST_F(OstrelSetupTest, InstallerFoundInOstrelSubfolder) {
  std::string subfolder = installerFolder + "/Ostrel";
  std::filesystem::create_directories(subfolder);
  // The installer is looked for in an Ostrel subfolder of the given folder too; the run's cwd
  // shows it ran from there.
  std::filesystem::rename(installerFolder + "/Ostrelsetup.exe", subfolder + "/Ostrelsetup.exe");
  EXPECT_EQ(Register(kPlugin, "ENU"), 0);
  auto runs = InstallerRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find("\tcwd=" + std::filesystem::canonical(subfolder).string() + "\t"),
            std::string::npos)
      << runs[0];
}

TEST_F(OstrelSetupTest, InstallerFoundInWorkingFolder) {
  std::string empty = prefix + "/empty";
  std::filesystem::create_directories(empty);
  auto saved = std::filesystem::current_path();
  // The given folder is empty, so the installer can only be found in the process's current folder.
  std::filesystem::current_path(installerFolder);
  int result = RegisterOstrelPlugin(kPlugin, "ENU", 1, "p", "r", "h", "m", empty.c_str());
  // Restored before any assertion, so a failure cannot leave later tests in the installer folder.
  std::filesystem::current_path(saved);
  EXPECT_EQ(result, 0);
  auto runs = InstallerRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find("\tcwd=" + std::filesystem::canonical(installerFolder).string() + "\t"),
            std::string::npos)
      << runs[0];
}

TEST_F(OstrelSetupTest, ResponseFileNotWritten) {
  // The temp folder does not exist, so the response file cannot be written: both calls return 12
  // before any installer run.
  setenv("TMPDIR", (prefix + "/missing").c_str(), 1);
  EXPECT_EQ(Register(kPlugin, "ENU"), 12);
  EXPECT_EQ(CopyOstrelImage("C:\\Image", installerFolder.c_str()), 12);
  EXPECT_TRUE(InstallerRuns().empty());
}

// The registry cannot grow (a file-size limit stops every hive write, even for root):
// registration fails with 11 and leaves no half-written plug-in.
TEST_F(OstrelSetupTest, RegistryWriteFailure) {
  // A console Path value lets registration go ahead, and the replaced installer exits 0, so the
  // failure can only come from the registry writes.
  platform::RegSetString(RegRoot::kLocalMachine, kConsole, "Path", "C:\\Console");
  platform::RegSetString(RegRoot::kLocalMachine, "Software\\Padding", "p", std::string(2000, 'p'));
  std::filesystem::path fake = installerFolder + "/Ostrelsetup.exe";
  std::filesystem::remove(fake);
  WriteFile(fake, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of ending the process.
  auto savedSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The limit is the hive's current size, so any write that grows the hive fails.
  limited.rlim_cur = std::filesystem::file_size(platform::HivePath(RegRoot::kLocalMachine));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int result = Register(kPlugin, "ENU");
  // Limit and signal are restored right after the call, so the checks and teardown can write
  // files.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);

  EXPECT_EQ(result, 11);
  // No partial plug-in key is left behind after the failure.
  EXPECT_FALSE(IsOstrelPluginInstalled(kPlugin, nullptr));
  EXPECT_EQ(GetOstrelPluginNum(), 0);
}

TEST_F(OstrelSetupTest, PreviousConsoleCleanedUnlessFlagBitZero) {
  auto previousPlugin = [](const char* name) {
    return std::string(kPrevious) + "\\Plugins\\" + name;
  };
  // Keys of the previous console version, with this plug-in and another one registered under it.
  platform::RegSetString(RegRoot::kLocalMachine, kPrevious, "Version", "2.0");
  platform::RegSetString(RegRoot::kLocalMachine, previousPlugin(kPlugin), "PluginDLL", "x");
  platform::RegSetString(RegRoot::kLocalMachine, previousPlugin("Other"), "PluginDLL", "y");

  // Flag bit 0 set: the previous console's entry for this plug-in is left alone.
  ASSERT_EQ(Register(kPlugin, "ENU", 1), 0);
  EXPECT_TRUE(MachineKeyExists(previousPlugin(kPlugin)));

  // Flags of 0: this plug-in's entry under the previous console is deleted, but the previous
  // console key stays while Other still has one.
  ASSERT_EQ(Register(kPlugin, "ENU", 0), 0);
  EXPECT_FALSE(MachineKeyExists(previousPlugin(kPlugin)));
  EXPECT_TRUE(MachineKeyExists(kPrevious));  // another plug-in still uses it

  // Deregistering Other with flags 0 removes the last previous entry, so the previous console key
  // goes and its terminate message is broadcast last.
  DeregisterOstrelPlugin("Other", nullptr, 0);
  EXPECT_FALSE(MachineKeyExists(kPrevious));
  EXPECT_TRUE(IsOstrelInstalled());  // our plug-in keeps the current console
  auto broadcasts = Broadcasts();
  ASSERT_FALSE(broadcasts.empty());
  EXPECT_EQ(broadcasts.back().rfind("Ostrel2.0_Terminate\t", 0), 0u);
}

TEST_F(OstrelSetupTest, CopyImage) {
  // A null image folder is refused with 1.
  EXPECT_EQ(CopyOstrelImage(nullptr, installerFolder.c_str()), 1);
  // The image script is missing: the installer fails with its own code.
  EXPECT_EQ(CopyOstrelImage("C:\\Image", installerFolder.c_str()), 4);

  WriteFile(installerFolder + "/cpyimage.isc", "image script\n");
  platform::WriteProfileString(platform::WindowsFolder() + "/qni.ini", "QN_APPS", "PATH",
                               "D:\\Shared");
  EXPECT_EQ(CopyOstrelImage("C:\\Image", installerFolder.c_str()), 0);
  EXPECT_TRUE(platform::PathExists("C:\\Image\\Ostrelsetup.exe"));
  EXPECT_TRUE(platform::PathExists("C:\\Image\\cpyimage.isc"));
  auto runs = InstallerRuns();
  // The failed copy above also counts as a run, so the successful copy is the second.
  ASSERT_EQ(runs.size(), 2u);
  // An image copy adds -I with the image script in the installer folder ahead of the usual
  // options.
  EXPECT_NE(runs[1].find("\t-I" + installerFolder + "\\cpyimage.isc -O -A -V -XC -R" + temp +
                         "OST19D9.TMP"),
            std::string::npos)
      << runs[1];
  // The image response has no bypass entries beyond bypassui and no product list, and the
  // destination is the image folder.
  EXPECT_EQ(InstallerResponse(2),
            "[bypassui]\n[destination_path]\n1,\"C:\\Image\"\n[always_replace_file]\n\"Yes\"\n"
            "[qnapps_path]\n\"C:\\QN_APPSW\"\n");
  // Copying an image does not install the console.
  EXPECT_FALSE(IsOstrelInstalled());

  // No second run on 7.
  ForceInstallerExits({7, 0});
  // Unlike registration, exit 7 is returned without a broadcast or a second run.
  EXPECT_EQ(CopyOstrelImage("C:\\Image", installerFolder.c_str()), 7);
  EXPECT_EQ(InstallerRuns().size(), 3u);
  EXPECT_TRUE(Broadcasts().empty());
}

TEST_F(OstrelSetupTest, DiskSpaceRecord) {
  // A null record gives 0; a filled record gives 1.
  EXPECT_EQ(GetOstrelDiskSpaceRequired(nullptr), 0);
  OstrelDiskSpace record;
  // Filling the record with 'x' shows the drive string is written and terminated by the call.
  std::memset(&record, 'x', sizeof record);
  platform::RegSetString(RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                         "ProgramFilesDir", "d:\\Program Files");
  EXPECT_EQ(GetOstrelDiskSpaceRequired(&record), 1);
  // The drive of ProgramFilesDir, upper case, as DriveRoot gives it.
  EXPECT_STREQ(record.drive, "D:\\");
  EXPECT_EQ(record.count, 1300u);

  ASSERT_EQ(Register(kPlugin, "ENU"), 0);
  EXPECT_EQ(GetOstrelDiskSpaceRequired(&record), 1);
  // Once the console is installed the required space is 0.
  EXPECT_EQ(record.count, 0u);
}

TEST_F(OstrelSetupTest, QueriesReadOnlyFittingStrings) {
  char buffer[kOstrelPathSize];
  EXPECT_FALSE(GetOstrelVersion(buffer));
  EXPECT_FALSE(IsOstrelPluginInstalled(nullptr, nullptr));
  // A DWORD Version value is not accepted as the version string.
  platform::RegSetDword(RegRoot::kLocalMachine, kConsole, "Version", 21);
  EXPECT_FALSE(GetOstrelVersion(buffer));
  // An expandable string is read like a plain one.
  platform::RegSetString(RegRoot::kLocalMachine, kConsole, "Version", "2.1", true);
  ASSERT_TRUE(GetOstrelVersion(buffer));
  EXPECT_STREQ(buffer, "2.1");
  EXPECT_FALSE(GetOstrelVersion(nullptr));
  // kOstrelPathSize - 1 characters plus the terminator fill the buffer exactly.
  std::string fits(kOstrelPathSize - 1, 'p');
  platform::RegSetString(RegRoot::kLocalMachine, kConsole, "Path", fits);
  ASSERT_TRUE(GetOstrelPath(buffer));
  EXPECT_EQ(buffer, fits);
  // A value too long for the caller's buffer is a failure, never an overflow.
  std::memset(buffer, 'z', sizeof buffer);
  // One character more no longer fits: the call fails and leaves the buffer untouched.
  platform::RegSetString(RegRoot::kLocalMachine, kConsole, "Path", fits + "p");
  EXPECT_FALSE(GetOstrelPath(buffer));
  EXPECT_EQ(buffer[0], 'z');
}

TEST(OrdinalTable, EntriesAreTheFunctionsByOrdinal) {
  const char* kNames[] = {nullptr,
                          "IsOstrelInstalled",
                          "GetOstrelVersion",
                          "RegisterOstrelPlugin",
                          "DeregisterOstrelPlugin",
                          "GetOstrelCoreExecutable",
                          "GetOstrelPath",
                          "GetOstrelPluginNum",
                          "IsOstrelPluginInstalled",
                          "CheckOstrelPreReqs",
                          "CopyOstrelImage",
                          "GetOstrelDiskSpaceRequired"};
  // Loads the built library itself to read its exported table and symbols.
  void* library = dlopen(setup_test::BuildFile("lib/libOSTREL21STP.so").c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto* table = static_cast<const OstrelSetupEntry*>(dlsym(library, "OstrelSetupOrdinalTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], nullptr);
  // Entry 0 is null; each entry from 1 up must be the address of the function exported under that
  // name.
  for (int ordinal = 1; ordinal < kOstrelSetupOrdinals; ++ordinal) {
    EXPECT_EQ(reinterpret_cast<void*>(table[ordinal]), dlsym(library, kNames[ordinal]))
        << kNames[ordinal];
  }
  dlclose(library);
}

}  // namespace
