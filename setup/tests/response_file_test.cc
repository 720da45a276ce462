/*
 * Tests how setup builds the installer response text, finds the shared applications folder, forms
 * a drive root and writes the response file into the temporary folder. ResponseText is checked as
 * a pure function of kind, folder and a system flag. The SharedAppsTest cases run inside
 * SetupWorld, so the registry, profile, TMPDIR and QORV_WINDOWS_VERSION changes stay in a fresh
 * prefix. When WriteResponseFile is given no folder, its text matches SharedAppsFolder's default,
 * and its digit follows the system version, so tests set those inputs before calling it.
 */
#include "setup/response_file.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "setup/shared_apps.h"
#include "setup/tests/setup_test_support.h"

namespace {

using platform::RegRoot;
using setup_test::ReadFile;
using setup_test::SetupWorld;

// The expected install text for C:\QN_APPSW with the flag true. It is used both for the pure text
// and for the written file, so the two must agree.
constexpr const char* kInstallText =
    "[bypassui]\n[bypass_no_write_access]\n[bypass_inuse_message]\n[product_list]\n1\n"
    "[destination_path]\n1,\"C:\\QN_APPSW\"\n[always_replace_file]\n\"Yes\"\n"
    "[qnapps_path]\n\"C:\\QN_APPSW\"\n";

// The flag picks the digit, true giving 1 and false giving 2. The kind picks "Yes" for install and
// "No" for upgrade. The copy-image text drops the write-access, in-use and product_list sections.
TEST(ResponseText, ThreeKinds) {
  EXPECT_EQ(ostrel::ResponseText(ostrel::ResponseKind::kInstall, "C:\\QN_APPSW", true),
            kInstallText);
  EXPECT_EQ(ostrel::ResponseText(ostrel::ResponseKind::kUpgrade, "D:\\Apps", false),
            "[bypassui]\n[bypass_no_write_access]\n[bypass_inuse_message]\n[product_list]\n2\n"
            "[destination_path]\n2,\"D:\\Apps\"\n[always_replace_file]\n\"No\"\n"
            "[qnapps_path]\n\"D:\\Apps\"\n");
  // The image copy always names the fixed shared folder and the NT digit.
  EXPECT_EQ(ostrel::ResponseText(ostrel::ResponseKind::kCopyImage, "E:\\image", false),
            "[bypassui]\n[destination_path]\n1,\"E:\\image\"\n[always_replace_file]\n"
            "\"Yes\"\n[qnapps_path]\n\"C:\\QN_APPSW\"\n");
}

class SharedAppsTest : public SetupWorld {};

// The order of steps matters. With nothing set the folder is C:\QN_APPSW. A ProgramFilesDir of
// "e:\Program Files" gives e:\QN_APPSW, keeping the drive letter's case as written. A PATH in
// qni.ini under the Windows folder then wins over the registry.
TEST_F(SharedAppsTest, FolderFromProfileElseProgramFilesDrive) {
  EXPECT_EQ(ostrel::SharedAppsFolder(), "C:\\QN_APPSW");
  platform::RegSetString(RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                         "ProgramFilesDir", "e:\\Program Files");
  EXPECT_EQ(ostrel::SharedAppsFolder(), "e:\\QN_APPSW");
  platform::WriteProfileString(platform::WindowsFolder() + "/qni.ini", "QN_APPS", "PATH",
                               "F:\\Shared Apps");
  EXPECT_EQ(ostrel::SharedAppsFolder(), "F:\\Shared Apps");
}

TEST(DriveRoot, UpperCaseRoot) {
  EXPECT_EQ(ostrel::DriveRoot("d:\\QN_APPSW"), "D:\\");
  EXPECT_EQ(ostrel::DriveRoot("C:"), "C:\\");
  EXPECT_EQ(ostrel::DriveRoot("\\\\srv\\share"), "\\\\S");
}

// The name is fixed, so a second call returns the same path. Its content must equal the new,
// shorter text exactly, so the file is replaced and not appended or patched.
TEST_F(SharedAppsTest, ResponseFileHasFixedNameAndCreatesSharedFolder) {
  std::string path = ostrel::WriteResponseFile(ostrel::ResponseKind::kInstall);
  // temp ends with '/', so plain concatenation forms the full path.
  EXPECT_EQ(path, temp + "OST19D9.TMP");
  EXPECT_EQ(ReadFile(path), kInstallText);
  EXPECT_TRUE(platform::IsFolder("C:\\QN_APPSW"));
  // Written fresh: a second, shorter text leaves nothing of the first.
  EXPECT_EQ(ostrel::WriteResponseFile(ostrel::ResponseKind::kCopyImage, "C:\\x"), path);
  EXPECT_EQ(ReadFile(path), ostrel::ResponseText(ostrel::ResponseKind::kCopyImage, "C:\\x", true));
}

TEST_F(SharedAppsTest, OldSystemWritesDigitTwo) {
  // SetUp and TearDown both clear this variable, so forcing an old system here affects only this
  // test. Both the product_list and destination_path lines then carry 2.
  setenv("QORV_WINDOWS_VERSION", "9x 4.10", 1);
  std::string path = ostrel::WriteResponseFile(ostrel::ResponseKind::kUpgrade);
  EXPECT_NE(ReadFile(path).find("[product_list]\n2\n[destination_path]\n2,\"C:\\QN_APPSW\"\n"),
            std::string::npos);
}

TEST_F(SharedAppsTest, UnwritableTemporaryFolderGivesNoFile) {
  // A TMPDIR pointing at a folder that does not exist makes the writer return an empty string
  // rather than a path.
  setenv("TMPDIR", (prefix + "/missing").c_str(), 1);
  EXPECT_EQ(ostrel::WriteResponseFile(ostrel::ResponseKind::kInstall), "");
}

}  // namespace
