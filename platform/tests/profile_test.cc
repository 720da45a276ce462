/*
 * Checks the INI-profile functions against a Windows-style file. GetProfileString and
 * GetProfileInt look up a section and key without regard to case or surrounding blanks and fall
 * back to the caller's default. GetProfileSections and GetProfileKeys list names in file order
 * with the file's own spelling. WriteProfileString changes, adds or, given nullopt, removes a
 * single key and leaves every other byte of the file as it was, and DeleteProfileSection drops a
 * whole section. The fixture writes the same sample into a fresh prefix before each test.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/tests/test_support.h"

namespace {

using platform_test::ReadFile;
using platform_test::TempPrefix;
using platform_test::WriteFile;

// The sample holds a comment, padded names and values, a quoted value, an empty value, a line
// without '=' and one without a key (neither counts as a key), and a section header with inner
// blanks, all with CR LF ends.
constexpr const char kIni[] =
    "; HrwServer settings\r\n"
    "[General]\r\n"
    "  Port  =  1900  \r\n"
    "Name=\"  quoted  \"\r\n"
    "Empty=\r\n"
    "no equals sign here\r\n"
    "=no key\r\n"
    "\r\n"
    "[ Paths ]\r\n"
    "Data=C:\\Data\r\n"
    "Number=-12abc\r\n"
    "Text=abc\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = prefix_.path().string() + "/HrwServer.ini";
    WriteFile(file_, kIni);
  }
  TempPrefix prefix_;
  std::string file_;
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"general", "PORT", "1900"},        // case and blanks do not matter
      {"General", "Name", "  quoted  "},  // one pair of quotes goes, what is inside stays
      {"General", "Empty", ""},
      {"General", "Missing", "dflt"},
      {"Paths", "data", "C:\\Data"},  // section names are trimmed
      {"Nowhere", "Data", "dflt"},
      {"General", "Data", "dflt"},  // keys belong to their own section only
  };
  for (const Case& c : cases) {
    // The section and key are streamed so that a failure names its case.
    EXPECT_EQ(platform::GetProfileString(file_, c.section, c.key, "dflt"), c.expected)
        << c.section << "/" << c.key;
  }
  // A file that does not exist yields the default.
  EXPECT_EQ(platform::GetProfileString(prefix_.path().string() + "/none.ini", "a", "b", "dflt"), "dflt");
  EXPECT_EQ(platform::GetProfileInt(file_, "General", "Port", 0), 1900);
  // GetProfileInt takes the leading number of "-12abc" and stops at the first non-digit; "abc" has
  // no leading number, so the default 7 comes back.
  EXPECT_EQ(platform::GetProfileInt(file_, "Paths", "Number", 0), -12);
  EXPECT_EQ(platform::GetProfileInt(file_, "Paths", "Text", 7), 7);
  EXPECT_EQ(platform::GetProfileInt(file_, "Paths", "Missing", 7), 7);
  EXPECT_EQ(platform::GetProfileSections(file_), (std::vector<std::string>{"General", "Paths"}));
  // Keys are listed in the file's spelling, not the query's, and the two malformed lines are not
  // among them.
  EXPECT_EQ(platform::GetProfileKeys(file_, "GENERAL"),
            (std::vector<std::string>{"Port", "Name", "Empty"}));
}

TEST_F(ProfileTest, WritingKeepsEveryOtherLine) {
  ASSERT_TRUE(platform::WriteProfileString(file_, "general", "PORT", "1901"));
  std::string expected = kIni;
  // 17 is the length of "  Port  =  1900  "; the rewritten line takes the caller's spelling
  // "PORT", drops the blanks and keeps the line's CR LF.
  expected.replace(expected.find("  Port  =  1900  "), 17, "PORT=1901");
  EXPECT_EQ(ReadFile(file_), expected);

  // A new key goes after the section's last line, with the file's CR LF line ends.
  ASSERT_TRUE(platform::WriteProfileString(file_, "General", "Added", "yes"));
  // The new key follows "=no key", the section's last non-blank line, so the blank line before the
  // next header stays put.
  EXPECT_NE(ReadFile(file_).find("=no key\r\nAdded=yes\r\n\r\n[ Paths ]"), std::string::npos);
  ASSERT_TRUE(platform::WriteProfileString(file_, "New", "k", "v"));
  // 12 is the length of "[New]\r\nk=v\r\n": a section that does not exist yet is appended at the
  // end of the file.
  EXPECT_EQ(ReadFile(file_).substr(ReadFile(file_).size() - 12), "[New]\r\nk=v\r\n");

  // nullopt removes the key; its neighbour Text in the same section stays.
  ASSERT_TRUE(platform::WriteProfileString(file_, "Paths", "Data", std::nullopt));
  EXPECT_EQ(platform::GetProfileString(file_, "Paths", "Data", "gone"), "gone");
  EXPECT_EQ(platform::GetProfileString(file_, "Paths", "Text", ""), "abc");
  ASSERT_TRUE(platform::DeleteProfileSection(file_, "paths"));
  EXPECT_EQ(platform::GetProfileSections(file_), (std::vector<std::string>{"General", "New"}));
  // Deleting a section leaves the other sections' values intact.
  EXPECT_EQ(platform::GetProfileString(file_, "General", "Name", ""), "  quoted  ");
}

TEST_F(ProfileTest, WritingCreatesTheFileAndItsFolders) {
  std::string created = "C:\\Windows\\Sub Folder\\nqTrace.ini";
  ASSERT_TRUE(platform::WriteProfileString(created, "Trace", "On", "1"));
  // A file created from nothing gets plain \n line ends, and its missing folders are created along
  // the way.
  EXPECT_EQ(ReadFile(prefix_.path().string() + "/drive_c/Windows/Sub Folder/nqTrace.ini"),
            "[Trace]\nOn=1\n");
  EXPECT_EQ(platform::GetProfileInt("c:\\windows\\sub folder\\NQTRACE.INI", "trace", "on", 0), 1);
  // Deleting from a file that does not exist creates nothing.
  EXPECT_TRUE(platform::WriteProfileString("C:\\none.ini", "a", "b", std::nullopt));
  EXPECT_FALSE(platform::PathExists("C:\\none.ini"));
}

TEST_F(ProfileTest, RefusesWhatWouldNotReadBack) {
  // Each refused write would not read back as written: '=' in a key, a key starting with '[', an
  // empty key, ']' in a section name, or a line break in a value. The file must stay byte for byte
  // unchanged.
  EXPECT_FALSE(platform::WriteProfileString(file_, "General", "a=b", "1"));
  EXPECT_FALSE(platform::WriteProfileString(file_, "General", "[x", "1"));
  EXPECT_FALSE(platform::WriteProfileString(file_, "General", "", "1"));
  EXPECT_FALSE(platform::WriteProfileString(file_, "Gen]eral", "k", "1"));
  EXPECT_FALSE(platform::WriteProfileString(file_, "General", "k", "two\nlines"));
  EXPECT_EQ(ReadFile(file_), kIni);
}

TEST_F(ProfileTest, NamesWithBlanksReadBackAsWritten) {
  ASSERT_TRUE(platform::WriteProfileString(file_, " Spaced ", " k ", "v"));
  // The blanks around the names are ignored on reading, so the padded and the trimmed, caseless
  // spellings find the same value.
  EXPECT_EQ(platform::GetProfileString(file_, " Spaced ", " k ", "default"), "v");
  EXPECT_EQ(platform::GetProfileString(file_, "spaced", "K", "default"), "v");
}

TEST_F(ProfileTest, WriteToAFileWithoutFinalLineEnd) {
  // When the file has no final line end, the writer must add one before appending, and it follows
  // the file's \n style.
  WriteFile(file_, "[A]\nx=1");
  ASSERT_TRUE(platform::WriteProfileString(file_, "A", "y", "2"));
  ASSERT_TRUE(platform::WriteProfileString(file_, "B", "z", "3"));
  EXPECT_EQ(ReadFile(file_), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

}  // namespace
