/*
 * Checks how Windows-style paths map onto the local file system: a drive path lands under the
 * current TempPrefix in a drive_<letter> folder, and components that already exist are matched
 * without regard to case. Every result that names a mapped path lies under prefix.path(), so the
 * prefix must stay alive while each call runs. CreateFolders, PathExists and IsFolder accept both
 * drive paths and plain POSIX paths, and the string helpers split and join names in either
 * separator style.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/tests/test_support.h"

namespace {

using platform_test::TempPrefix;

TEST(PathsTest, DrivePathsMapUnderThePrefix) {
  TempPrefix prefix;
  // The drive letter is lowercased into drive_<letter> and backslashes become slashes; a path with
  // no drive stays relative and is only re-separated.
  EXPECT_EQ(platform::LocalPath("C:\\temp\\My.aci"), prefix.path().string() + "/drive_c/temp/My.aci");
  EXPECT_EQ(platform::LocalPath("d:/x/y"), prefix.path().string() + "/drive_d/x/y");
  EXPECT_EQ(platform::LocalPath("rel\\a\\b.txt"), "rel/a/b.txt");
  EXPECT_EQ(platform::WindowsFolder(), prefix.path().string() + "/drive_c/Windows");
}

TEST(PathsTest, ComponentsResolveWithoutRegardToCase) {
  TempPrefix prefix;
  ASSERT_TRUE(platform::CreateFolders("C:\\Program Files\\Quintaris"));
  platform_test::WriteFile(prefix.path().string() + "/drive_c/Program Files/Quintaris/HrwServer.ini", "x");
  // Each component is matched against what exists on disk without regard to case and takes the
  // on-disk spelling; "New" does not exist, so it and everything after it keep the caller's
  // spelling.
  EXPECT_EQ(platform::LocalPath("c:\\program files\\QUINTARIS\\hrwserver.ini"),
            prefix.path().string() + "/drive_c/Program Files/Quintaris/HrwServer.ini");
  // A missing component keeps the rest as written.
  EXPECT_EQ(platform::LocalPath("C:\\PROGRAM FILES\\New\\File.TXT"),
            prefix.path().string() + "/drive_c/Program Files/New/File.TXT");
  // PathExists and IsFolder resolve through the same caseless mapping as LocalPath.
  EXPECT_TRUE(platform::PathExists("C:\\PROGRAM FILES\\quintaris\\HRWSERVER.INI"));
  EXPECT_TRUE(platform::IsFolder("c:/program files"));
}

TEST(PathsTest, CreateFoldersAcceptsBothForms) {
  TempPrefix prefix;
  EXPECT_TRUE(platform::CreateFolders("C:\\a\\b\\c"));
  // An absolute POSIX path is used as it is, with no drive mapping.
  EXPECT_TRUE(platform::CreateFolders(prefix.path().string() + "/plain/one/two"));
  EXPECT_TRUE(platform::IsFolder(prefix.path().string() + "/drive_c/a/b/c"));
  EXPECT_TRUE(platform::IsFolder(prefix.path().string() + "/plain/one/two"));
  EXPECT_TRUE(platform::CreateFolders("C:\\a\\b\\c"));  // existing is fine
  platform_test::WriteFile(prefix.path().string() + "/file", "x");
  // Creation fails when a component on the way is a file.
  EXPECT_FALSE(platform::CreateFolders(prefix.path().string() + "/file/sub"));
}

TEST(PathsTest, NamesAndFolders) {
  EXPECT_EQ(platform::BaseName("C:\\temp\\My.aci"), "My.aci");
  // A trailing separator leaves an empty base name, and a name without any separator has an empty
  // folder.
  EXPECT_EQ(platform::BaseName("a/b/"), "");
  EXPECT_EQ(platform::DirName("C:\\temp\\My.aci"), "C:\\temp");
  EXPECT_EQ(platform::DirName("file"), "");
  // A join keeps the folder's own form and adds no second separator.
  EXPECT_EQ(platform::JoinPath("/opt/lib", "data"), "/opt/lib/data");
  EXPECT_EQ(platform::JoinPath("/opt/lib/", "data"), "/opt/lib/data");
  EXPECT_EQ(platform::JoinPath("C:\\dl", "l.bin"), "C:\\dl\\l.bin");
  // A bare drive such as "c:" is joined with a backslash, because the folder is in Windows form.
  EXPECT_EQ(platform::JoinPath("c:", "l.bin"), "c:\\l.bin");
  EXPECT_EQ(platform::JoinPath("C:\\dl\\", "l.bin"), "C:\\dl\\l.bin");
  EXPECT_EQ(platform::JoinPath("", "l.bin"), "l.bin");
  setenv("TMPDIR", "/var/tmp", 1);
  // TempFolder always ends in a slash, and with TMPDIR unset it falls back to /tmp/; the test
  // leaves TMPDIR unset afterwards.
  EXPECT_EQ(platform::TempFolder(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::TempFolder(), "/tmp/");
  std::string name = platform::ComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('.'), std::string::npos);
  // The computer name carries no domain part and contains no lowercase letter.
  for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z');
}

TEST(PathsTest, ModuleFileNameFindsThisProgram) {
  // Prefix is defined in this program, so the module holding its address is the test binary
  // itself, reported as an absolute path.
  std::string self = platform::ModuleFileName(reinterpret_cast<const void*>(&platform::Prefix));
  EXPECT_EQ(platform::BaseName(self), "paths_test");
  EXPECT_EQ(self.front(), '/');
}

}  // namespace
