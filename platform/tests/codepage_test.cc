/*
 * Tests of the code-page conversions. Each listed page is checked in both directions against a
 * fixed table. Then come unrepresentable and invalid input, unknown pages, and the system code
 * page chosen from the locale, which ScopedLocale sets for one block at a time.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tests/test_support.h"

namespace {

// Each case must come back unchanged from bytes to wide and back, and from bytes to UTF-8 and back
// through ConvertCodePage, so a lossy mapping in either direction fails here.
TEST(CodePageTest, RoundTrips) {
  struct Case {
    int codePage;
    std::string bytes;  // in that code page
    std::wstring wide;
  } cases[] = {
      {1252,
       "Gr\xFC\xDF"
       "e \x80",
       L"Gr\u00FC\u00DFe \u20AC"},
      {850,
       "Gr\x81\xE1"
       "e",
       L"Gr\u00FC\u00DFe"},
      {932, "\x93\xFA\x96\x7B", L"\u65E5\u672C"},
      {65001,
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       L"Gr\u00FC\u00DFe"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::IsValidCodePage(c.codePage)) << c.codePage;
    EXPECT_EQ(platform::MultiByteToWide(c.bytes, c.codePage), c.wide) << c.codePage;
    EXPECT_EQ(platform::WideToMultiByte(c.wide, c.codePage), c.bytes) << c.codePage;
    std::string utf8, back;
    ASSERT_TRUE(platform::ConvertCodePage(c.bytes, c.codePage, platform::kCodePageUtf8, utf8));
    ASSERT_TRUE(platform::ConvertCodePage(utf8, platform::kCodePageUtf8, c.codePage, back));
    EXPECT_EQ(back, c.bytes) << c.codePage;
  }
}

TEST(CodePageTest, UnrepresentableAndInvalidInputBecomeQuestionMarks) {
  std::string out;
  // A character that the target page lacks, or a byte that is not UTF-8, becomes a single "?", not
  // one per byte: the multi-byte character here yields one "?".
  ASSERT_TRUE(platform::ConvertCodePage("a\xE6\x97\xA5z", platform::kCodePageUtf8, 1252, out));
  EXPECT_EQ(out, "a?z");
  ASSERT_TRUE(platform::ConvertCodePage("a\xFFz", platform::kCodePageUtf8, 1252, out));
  EXPECT_EQ(out, "a?z");
  EXPECT_EQ(platform::MultiByteToWide("a\x93", 932), L"a?");  // cut in the middle
  // As the expected bytes show, page 1200 writes each wide character as two bytes, low byte first.
  // An unknown page such as 1299 yields an empty string rather than a partial one.
  EXPECT_EQ(platform::WideToMultiByte(L"\u65E5", 1200), std::string("\xE5\x65", 2));
  EXPECT_EQ(platform::WideToMultiByte(L"x\u65E5", 1299), "");  // unknown page
}

TEST(CodePageTest, UnknownCodePagesFail) {
  // out starts non-empty to prove that a failed conversion clears it instead of leaving the old
  // text behind.
  std::string out = "stale";
  EXPECT_FALSE(platform::IsValidCodePage(12345));
  EXPECT_FALSE(platform::ConvertCodePage("abc", 12345, 1252, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(platform::MultiByteToWide("abc", 12345), L"");
  // InstalledCodePages must list at least the pages these tests use, in ascending order.
  auto pages = platform::InstalledCodePages();
  for (int page : {850, 932, 1252, 65001}) {
    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
  }
  EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
}

TEST(CodePageTest, SystemCodePageFollowsTheLocale) {
  struct Case {
    const char* locale;
    std::string ansi;
    std::string utf8;
  } cases[] = {
      {"de_DE.UTF-8", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"ja_JP", "\x93\xFA\x96\x7B\\", "\xE6\x97\xA5\xE6\x9C\xAC\\"},
      {"ru_RU", "\xCC\xE8\xF0", "\xD0\x9C\xD0\xB8\xD1\x80"},
  };
  for (const Case& c : cases) {
    platform_test::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::AnsiToUtf8(c.ansi), c.utf8) << c.locale;
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.locale;
  }
  // en_US maps to page 1252, so a character outside it becomes "?". An embedded zero byte must
  // pass through, so length comes from the string and not from the first zero.
  platform_test::ScopedLocale western("en_US");
  EXPECT_EQ(platform::Utf8ToAnsi("\xE6\x97\xA5"), "?");  // not in code page 1252
  EXPECT_EQ(platform::AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
