/*
 * Exercises platform::MessageModule, which loads a catalogue of numbered text lines and hands each
 * one out by its number through Text. Each test writes catalogue files under a TempPrefix and then
 * loads them in one of three ways: LoadFile from a given path, LoadFromFolder choosing the file by
 * the locale's language, or LoadBeside looking in the folder of the module that holds a given
 * address. Text returns an empty string for any number the catalogue does not hold, and also when
 * nothing has loaded.
 */
#include "platform/message_module.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/tests/test_support.h"

namespace {

using platform_test::TempPrefix;
using platform_test::WriteFile;

// Sets LANG for one scope; LC_ALL is cleared first because POSIX lets it override LANG.
class LanguageEnv {
 public:
  explicit LanguageEnv(const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    setenv("LANG", lang, 1);
  }
  // Unsets LANG rather than restoring an earlier value, so later tests run with no LANG at all.
  ~LanguageEnv() { unsetenv("LANG"); }
};

TEST(MessageModuleTest, LoadFileReadsNumberedLinesWithEscapes) {
  TempPrefix prefix;
  // Accepted lines are mixed with ones the loader must drop: a non-numeric number, an empty
  // number, a line with no tab, and a number too big to keep. CR LF ends and a last line with no
  // end must both work, and the leading bytes must not spoil the first line's number.
  WriteFile(prefix.path().string() + "/QorvRes.ENU",
            "\xEF\xBB\xBF"
            "11209\tNo more fields\r\n"
            "1\tTwo\\nlines\\tand a tab \\\\ and \\q kept\n"
            "not a number\tskipped\n"
            "\tno number\n"
            "12345 no tab\n"
            "99999999999\ttoo big\n"
            "42\t\n"
            "7\tlast line without end");
  platform::MessageModule module;
  EXPECT_FALSE(module.loaded());
  ASSERT_TRUE(module.LoadFile(prefix.path().string() + "/QorvRes.ENU"));
  EXPECT_TRUE(module.loaded());
  EXPECT_EQ(module.Text(11209), "No more fields");
  EXPECT_EQ(module.Text(1), "Two\nlines\tand a tab \\ and \\q kept");
  EXPECT_EQ(module.Text(42), "");
  EXPECT_EQ(module.Text(7), "last line without end");
  // "12345 no tab" has no tab, so it gives no entry and the number reads as empty.
  EXPECT_EQ(module.Text(12345), "");
  EXPECT_FALSE(module.LoadFile(prefix.path().string() + "/QorvRes.XYZ"));
}

TEST(MessageModuleTest, LanguageOfTheLocaleChoosesTheFile) {
  TempPrefix prefix;
  WriteFile(prefix.path().string() + "/QorvRes.ENU", "1\tEnglish\n");
  WriteFile(prefix.path().string() + "/QorvRes.DEU", "1\tDeutsch\n");
  {
    LanguageEnv german("de_DE.UTF-8");
    platform::MessageModule module;
    ASSERT_TRUE(module.LoadFromFolder(prefix.path().string()));
    EXPECT_EQ(module.Text(1), "Deutsch");
  }
  {
    LanguageEnv french("fr_FR.UTF-8");  // no QorvRes.FRA: English
    platform::MessageModule module;
    ASSERT_TRUE(module.LoadFromFolder(prefix.path().string()));
    EXPECT_EQ(module.Text(1), "English");
  }
  platform::MessageModule none;
  // A folder with no catalogue makes LoadFromFolder fail, and Text then gives empty strings.
  EXPECT_FALSE(none.LoadFromFolder(prefix.path().string() + "/empty"));
  EXPECT_EQ(none.Text(1), "");
}

TEST(MessageModuleTest, LoadBesideLooksInTheModulesFolder) {
  // This test program lives in <build>/tests; give it a catalogue there.
  const char* build = std::getenv("QORV_BUILD_DIR");
  if (!build) GTEST_SKIP() << "QORV_BUILD_DIR not set";
  LanguageEnv english("en_US.UTF-8");
  std::string file = std::string(build) + "/tests/QorvRes.ENU";
  WriteFile(file, "5\tBeside the program\n");
  platform::MessageModule module;
  // The address of a function in this program makes LoadBeside search this binary's own folder,
  // which is <build>/tests.
  bool loaded = module.LoadBeside(reinterpret_cast<const void*>(&platform_test::WriteFile));
  // The file is removed before the assertions so that a failing ASSERT cannot leave it behind.
  std::remove(file.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(module.Text(5), "Beside the program");
}

}  // namespace
