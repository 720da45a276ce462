/*
 * Checks how a command-file line is split into arguments. Blanks separate arguments, double quotes
 * join text (blanks included) into one argument and are dropped, an unclosed quote runs to the
 * line's end, and a tab stays part of the text. It also checks the byte span each argument covers,
 * the limits of 19 arguments and 255 characters, and that TrimLineEnd removes only trailing CR and
 * LF.
 */
#include "cli/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

TEST(SplitCommandFileLineTest, BlanksQuotesAndRuns) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Quotes join with the text touching them, so a"b c"d becomes the single argument ab cd, and ""
  // yields an empty argument rather than nothing.
  const Case cases[] = {
      {"AddOrg Sales -l a b", {"AddOrg", "Sales", "-l", "a", "b"}},
      {"  AddOrg    Sales   ", {"AddOrg", "Sales"}},
      {"AddUser jim -o \"My Organization\" -l a b",
       {"AddUser", "jim", "-o", "My Organization", "-l", "a", "b"}},
      {"x \"\" y", {"x", "", "y"}},
      {"a\"b c\"d", {"ab cd"}},
      {"open \"to the end", {"open", "to the end"}},
      {"tab\tis text", {"tab\tis", "text"}},
      {"", {}},
      {"     ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    EXPECT_EQ(SplitCommandFileLine(c.line, args), SplitStatus::kOk) << c.line;
    EXPECT_EQ(args, c.args) << c.line;
  }
}

TEST(SplitCommandFileLineTest, SpansCoverEachArgumentWithItsQuotes) {
  const std::string line = " AddOrg  \"North Region\" a\"b c\"d \"\"";
  std::vector<std::string> args;
  std::vector<ArgumentSpan> spans;
  // Each span is half-open, begin to end over the raw line, and keeps the quotes, so its substring
  // is the argument as written rather than its value.
  SplitWithSpans(line, args, spans);
  ASSERT_EQ(args.size(), 4u);
  ASSERT_EQ(spans.size(), 4u);
  const char* written[] = {"AddOrg", "\"North Region\"", "a\"b c\"d", "\"\""};
  for (size_t k = 0; k < spans.size(); ++k) {
    EXPECT_EQ(line.substr(spans[k].begin, spans[k].end - spans[k].begin), written[k]);
  }
}

TEST(SplitCommandFileLineTest, RefusesMoreThanNineteenArguments) {
  std::vector<std::string> args;
  std::string nineteen;
  for (int i = 0; i < 19; ++i) nineteen += "a ";
  EXPECT_EQ(SplitCommandFileLine(nineteen, args), SplitStatus::kOk);
  EXPECT_EQ(args.size(), 19u);
  // A twentieth argument refuses the whole line and leaves args empty instead of holding the first
  // nineteen.
  EXPECT_EQ(SplitCommandFileLine(nineteen + "b", args), SplitStatus::kTooManyArguments);
  EXPECT_TRUE(args.empty());
}

TEST(SplitCommandFileLineTest, RefusesAnArgumentLongerThan255) {
  std::vector<std::string> args;
  EXPECT_EQ(SplitCommandFileLine("x " + std::string(255, 'a'), args), SplitStatus::kOk);
  EXPECT_EQ(SplitCommandFileLine("x \"" + std::string(256, 'a') + "\"", args),
            SplitStatus::kArgumentTooLong);
  EXPECT_TRUE(args.empty());
}

TEST(TrimLineEndTest, RemovesOnlyTrailingLineBreaks) {
  EXPECT_EQ(TrimLineEnd("abc\r\n"), "abc");
  EXPECT_EQ(TrimLineEnd("abc\n\r\n"), "abc");
  EXPECT_EQ(TrimLineEnd("a\rbc "), "a\rbc ");
}

}  // namespace
}  // namespace cli
