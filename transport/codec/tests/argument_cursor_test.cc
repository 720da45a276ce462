/*
 * Tests ArgumentCursor and the free helpers SplitFields, FieldToInt, FieldToLong and FieldToULong.
 * A text is fields joined by "~~", read in order by Next and the typed getters once SetText has
 * set it. The cases pin how fields split, how number fields convert and clamp, and how NextInto
 * cuts a field to fit a buffer size.
 */
#include "transport/codec/argument_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace codec {
namespace {

TEST(ArgumentCursorTest, StatusStringIntThenUsedUp) {
  ArgumentCursor cursor;
  cursor.SetText("1~~abc~~42");
  int status = -1;
  std::string text;
  int number = -1;
  ASSERT_TRUE(cursor.NextInt(status));
  ASSERT_TRUE(cursor.NextString(text));
  ASSERT_TRUE(cursor.NextInt(number));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(number, 42);
  EXPECT_TRUE(cursor.used_up());
  EXPECT_EQ(cursor.position(), 10u + 100u);

  // A failed getter leaves its output untouched and empties the current field.
  int untouched = 7;
  EXPECT_FALSE(cursor.NextInt(untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(cursor.current(), "");

  // A new text restarts at the first field.
  cursor.SetText("9~~z");
  ASSERT_TRUE(cursor.NextInt(untouched));
  EXPECT_EQ(untouched, 9);
}

// The empty text still holds one field, "", which converts to 0; a second read finds nothing.
TEST(ArgumentCursorTest, EmptyTextHoldsOneEmptyField) {
  ArgumentCursor cursor;
  cursor.SetText("");
  int value = -1;
  ASSERT_TRUE(cursor.NextInt(value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(cursor.Next());
}

TEST(ArgumentCursorTest, FieldSyntax) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  // A lone "~" stays in its field. The first "~~" from the left splits, so "a~~~b" leaves "~b",
  // and a trailing "~~" adds an empty last field.
  const Case kCases[] = {
      {"", {""}},
      {"a~b~~c", {"a~b", "c"}},
      {"x~~", {"x", ""}},
      {"a~~~b", {"a", "~b"}},
      {"~~", {"", ""}},
      {"~~~~", {"", "", ""}},
      {"a~~~~b", {"a", "", "b"}},
      {"~", {"~"}},
      {"0~~error text: with ~ tilde~", {"0", "error text: with ~ tilde~"}},
  };
  for (const Case& c : kCases) {
    // SplitFields and a cursor walked with Next must agree on every case.
    EXPECT_EQ(SplitFields(c.text), c.fields) << c.text;
    ArgumentCursor cursor;
    cursor.SetText(c.text);
    std::vector<std::string> read;
    while (cursor.Next()) read.push_back(cursor.current());
    EXPECT_EQ(read, c.fields) << c.text;
  }
}

TEST(ArgumentCursorTest, Conversions) {
  struct Case {
    const char* field;
    int as_int;
    long as_long;
    unsigned long as_ulong;
  };
  // Leading spaces are skipped and trailing junk is ignored, and a field without digits gives 0.
  // Out of range, int clamps to INT_MAX or INT_MIN and long to LONG_MAX, while a negative field
  // read as unsigned wraps, as the casts show.
  const Case kCases[] = {
      {"42", 42, 42, 42},
      {"  -17xyz", -17, -17, static_cast<unsigned long>(-17L)},
      {"abc", 0, 0, 0},
      {"", 0, 0, 0},
      {"+8", 8, 8, 8},
      {"4294967295", INT_MAX, 4294967295L, 4294967295UL},
      {"-99999999999", INT_MIN, -99999999999L, static_cast<unsigned long>(-99999999999L)},
      {"99999999999999999999999", INT_MAX, LONG_MAX, ULONG_MAX},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FieldToInt(c.field), c.as_int) << c.field;
    EXPECT_EQ(FieldToLong(c.field), c.as_long) << c.field;
    EXPECT_EQ(FieldToULong(c.field), c.as_ulong) << c.field;
  }
  ArgumentCursor cursor;
  cursor.SetText("5~~-6~~7");
  int i = 0;
  long l = 0;
  unsigned long u = 0;
  ASSERT_TRUE(cursor.NextInt(i) && cursor.NextLong(l) && cursor.NextULong(u));
  EXPECT_EQ(i, 5);
  EXPECT_EQ(l, -6);
  EXPECT_EQ(u, 7u);
}

TEST(ArgumentCursorTest, NextIntoCutsAndNeverOverflows) {
  ArgumentCursor cursor;
  cursor.SetText("abcdefgh~~xy~~long field~~z");
  // Six bytes filled with '#', so any write past the size given shows up.
  char buffer[6];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  // Size 5 holds four characters of "abcdefgh" and the terminator, and buffer[5] keeps its '#'.
  ASSERT_TRUE(cursor.NextInto(buffer, 5));
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], '#');
  ASSERT_TRUE(cursor.NextInto(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "xy");
  ASSERT_TRUE(cursor.NextInto(buffer, 0));  // takes the field, writes nothing
  EXPECT_STREQ(buffer, "xy");
  // Size 1 takes "z", but only the terminator fits.
  ASSERT_TRUE(cursor.NextInto(buffer, 1));
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "keep");
  // All four fields are used up.
  EXPECT_FALSE(cursor.NextInto(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "keep");
}

}  // namespace
}  // namespace codec
