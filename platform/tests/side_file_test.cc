/*
 * Tests for writing a file through a side name and renaming it into place. They check that side
 * names an earlier writer left behind are skipped and kept, that a write without replace leaves an
 * existing file and its folder as they were, and that a side file is created with the mode asked
 * for. Each test works in its own TempPrefix folder and checks the folder's contents afterwards.
 */
#include "platform/side_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/tests/test_support.h"

namespace {

using platform_test::PlantNextSideNames;
using platform_test::ReadFile;
using platform_test::TempPrefix;
using platform_test::WriteFile;

TEST(SideFileTest, ANameAnEarlierProcessLeftIsPassedOver) {
  TempPrefix prefix;
  // A folder of the file's own: the prefix holds the temporary folder too.
  std::filesystem::path folder = prefix.path() / "files";
  std::filesystem::create_directories(folder);
  std::string target = (folder / "data.txt").string();
  // Fills the next three names SideName would give for this target, so the write can only succeed
  // by moving past names that are already taken.
  PlantNextSideNames(target, "writing", 3);
  std::string error;
  // The third argument is replace: false here is allowed because data.txt does not exist yet.
  ASSERT_TRUE(platform::WriteFileInPlace(target, "new", false, error)) << error;
  EXPECT_EQ(ReadFile(target), "new");
  // The pieces left over are not this writer's to remove.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  // Four entries are data.txt plus the three planted files; the writer's own side file must be
  // gone after its rename.
  EXPECT_EQ(files, 4u);
}

TEST(SideFileTest, WithoutReplaceAnExistingFileIsKept) {
  TempPrefix prefix;
  std::filesystem::path folder = prefix.path() / "files";
  std::filesystem::create_directories(folder);
  std::string target = (folder / "data.txt").string();
  WriteFile(target, "old");
  std::string error;
  // With replace false and data.txt present, the call fails with this error text and leaves the
  // old content.
  EXPECT_FALSE(platform::WriteFileInPlace(target, "new", false, error));
  EXPECT_EQ(error, "the file already exists");
  EXPECT_EQ(ReadFile(target), "old");
  // No side file is left behind by the refused write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
  // The same write with replace true overwrites the file.
  EXPECT_TRUE(platform::WriteFileInPlace(target, "new", true, error)) << error;
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(SideFileTest, CreatedWithTheModeAsked) {
  TempPrefix prefix;
  std::string side;
  // The side name is handed back through `side`; the returned descriptor is checked with ok() and
  // get().
  platform::UniqueFd file = platform::CreateSideFile(prefix.path().string() + "/x", "tmp", side, 0600);
  ASSERT_TRUE(file.ok());
  struct stat info {};
  ASSERT_EQ(fstat(file.get(), &info), 0);
  // Only the permission bits are compared; the file type bits of st_mode are masked off.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // rfind with position 0 is a starts-with test: the name is the path, then "." and the tag, then
  // "-" and a suffix.
  EXPECT_EQ(side.rfind(prefix.path().string() + "/x.tmp-", 0), 0u);
}

}  // namespace
