// The server stub's library file, without a server: last-error composition, name
// lists, DOS date and time, file names.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "serverstub/nqserver.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using FrameTest = StubTest;

// Two non-null parts are joined with ": ", and a trailing "\r\n" is cut. With no text at all, the
// system text for the current platform error code (2 here) is used, so that code must be set
// first.
TEST_F(FrameTest, LastErrorComposition) {
  nqsSetLastError("abc", "x");
  EXPECT_STREQ(nqsGetLastError(), "abc: x");
  nqsSetLastError("line\r\n", nullptr);
  EXPECT_STREQ(nqsGetLastError(), "line");
  nqsSetLastError("", nullptr);
  EXPECT_STREQ(nqsGetLastError(), "");
  platform::SetLastError(2);
  nqsSetLastError(nullptr, nullptr);
  EXPECT_EQ(nqsGetLastError(), platform::SystemErrorText(2));
  EXPECT_STRNE(nqsGetLastError(), "");
}

// A 5000-byte text plus a detail is cut to 1023 bytes, the last-error buffer's size less the
// terminator.
TEST_F(FrameTest, LastErrorIsCutToItsBuffer) {
  std::string huge(5000, 'e');
  nqsSetLastError(huge.c_str(), "detail");
  EXPECT_EQ(std::strlen(nqsGetLastError()), 1023u);
}

// Only the first count entries are freed and set to null. With count 0 the list is untouched, so
// the strings are still readable.
TEST_F(FrameTest, FreeNameListFreesOnlyTheCountedStrings) {
  char* list[2] = {strdup("a"), strdup("b")};
  nqsFreeNameList(0, list);
  EXPECT_STREQ(list[0], "a");
  nqsFreeNameList(2, list);
  EXPECT_EQ(list[0], nullptr);
}

// Mode 0 gives the date and time with two spaces between them, 0x101 the date only, and 0x102 the
// time with seconds. Mode 3 returns 0 and leaves the buffer alone. Changing LANG switches to that
// locale's field order and 24-hour clock.
TEST_F(FrameTest, DateTimeToStringByMode) {
  // 12 April 2009 13:26:52.
  const unsigned long value = 0x3A8C6B5A;
  char out[1024];
  nqsDateTimeToString(value, out, 0);
  EXPECT_STREQ(out, "4/12/2009  1:26 PM");
  nqsDateTimeToString(value, out, 0x101);
  EXPECT_STREQ(out, "4/12/2009");
  nqsDateTimeToString(value, out, 0x102);
  EXPECT_STREQ(out, "1:26:52 PM");
  std::strcpy(out, "unchanged");
  EXPECT_EQ(nqsDateTimeToString(value, out, 3), 0);
  EXPECT_STREQ(out, "unchanged");
  setenv("LANG", "de_DE.UTF-8", 1);
  nqsDateTimeToString(value, out, 0);
  EXPECT_STREQ(out, "12.04.2009  13:26");
}

// A value that is no real date or time (0 for "never", a damaged field) leaves that
// piece empty, as the system refuses to format it; it must not show "0/0/1980".
TEST_F(FrameTest, DateTimeToStringLeavesImpossibleValuesEmpty) {
  struct Case {
    unsigned long value;
    int mode;
    const char* text;
  };
  const Case kCases[] = {
      {0, 0, "  12:00 AM"},          // day 0, month 0
      {0, 1, ""},                    //
      {0xFFFFFFFF, 0x100, "  "},     // month 15, 31:63:62
      {0xFFFFFFFF, 2, ""},           //
      {0x3A5D0000, 1, ""},           // 29 February 2009
      {0x3A9F0000, 1, ""},           // 31 April 2009
      {0x385D0000, 1, "2/29/2008"},  // a leap day
  };
  for (const Case& c : kCases) {
    char out[1024];
    std::strcpy(out, "unchanged");
    nqsDateTimeToString(c.value, out, c.mode);
    EXPECT_STREQ(out, c.text) << std::hex << c.value << " mode " << c.mode;
  }
}

// Only the year and month are checked, using the DOS layout the test itself shifts out: the year
// from bit 25 on, offset from 1980, and the month in 4 bits from bit 21. Seconds between the two
// readings therefore rarely matter.
TEST_F(FrameTest, CurrentDosDateTimeIsNow) {
  unsigned long now = nqsGetCurrentDosDateTime();
  ASSERT_NE(now, 0u);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(static_cast<int>(now >> 25) + 1980, local.tm_year + 1900);
  EXPECT_EQ(static_cast<int>((now >> 21) & 15), local.tm_mon + 1);
}

// The name is the part after the last backslash, with the extension dropped only when a folder is
// present. A dot in a folder name is not taken as an extension, and a trailing backslash yields an
// empty name.
TEST_F(FrameTest, FileNameOfAPath) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case kCases[] = {{"C:\\Data\\Cfg\\Office.cfg", "Office"},
                         {"Office.cfg", "Office.cfg"},
                         {"C:\\a.b\\cfg", "cfg"},
                         {"C:\\Data\\", ""}};
  for (const Case& c : kCases) {
    char out[1024];
    nqsGetFileName(c.path, out);
    EXPECT_STREQ(out, c.name) << c.path;
  }
}

// Start removes .doc files in the temp folder whose names begin with Qorv in any letter case, and
// leaves other names and other extensions. It returns 1, and Stop returns nonzero.
TEST_F(FrameTest, StartDeletesOldReportDocuments) {
  WriteWhole(temp() / "Qorv1234.doc", "x");
  WriteWhole(temp() / "qorvA.DOC", "x");
  WriteWhole(temp() / "Other.doc", "x");
  WriteWhole(temp() / "Qorv1.xml", "x");
  EXPECT_EQ(nqsStartNQServer(0, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(temp() / "Qorv1234.doc"));
  EXPECT_FALSE(std::filesystem::exists(temp() / "qorvA.DOC"));
  EXPECT_TRUE(std::filesystem::exists(temp() / "Other.doc"));
  EXPECT_TRUE(std::filesystem::exists(temp() / "Qorv1.xml"));
  EXPECT_NE(nqsStopNQServer(), 0);
}

// When the server's code page matches the local one, the out-parameter is set to 0 while the
// return value still carries the server's code page (1252).
TEST_F(FrameTest, ServerCodepageEqualToLocalReadsZero) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~1252");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  int codepage = 7;
  EXPECT_EQ(nqsGetServerCodepage(cd, &codepage), 1252);
  EXPECT_EQ(codepage, 0);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsGetServerCodepage");
}

}  // namespace
}  // namespace serverstub_test
