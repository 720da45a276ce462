// The message part of a line: printf conversions taken apart one by one, '%' from
// string arguments shown as '_', and the bound of the caller's buffer.
#include "trace/message_format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace nqtrace {
namespace {

// Fills one byte past the capacity with '#', then checks that it is untouched and that the text
// ends at the returned length.
std::string Format(size_t capacity, const char* format, ...) {
  std::string out(capacity + 1, '#');  // one guard byte past the capacity
  va_list args;
  va_start(args, format);
  size_t n = FormatTraceMessage(out.data(), capacity, format, args);
  va_end(args);
  EXPECT_EQ(out[capacity], '#') << "wrote past the capacity";
  EXPECT_EQ(out[n], '\0');
  return out.substr(0, n);
}

// The C library's own vsnprintf serves as the reference result.
std::string Printf(const char* format, ...) {
  char out[512];
  va_list args;
  va_start(args, format);
  vsnprintf(out, sizeof out, format, args);
  va_end(args);
  return out;
}

// Both sides get the same arguments, so any difference is a conversion that departs from printf.
#define EXPECT_LIKE_PRINTF(...) EXPECT_EQ(Format(512, __VA_ARGS__), Printf(__VA_ARGS__))

TEST(MessageFormatTest, ConversionsMatchPrintf) {
  EXPECT_LIKE_PRINTF("%d|%5d|%-5d|%05d|%+d|% d|%i", -3, 42, 42, 42, 42, 42, 7);
  EXPECT_LIKE_PRINTF("%u %x %X %o %#x %#o", 4000000000u, 255u, 255u, 8u, 255u, 8u);
  EXPECT_LIKE_PRINTF("%ld %lld %llu %lx", -5000000000L, -1LL, ~0ULL, 0xabcdefL);
  EXPECT_LIKE_PRINTF("%zu %zd %jd %td %hhd %hd %hu %qd", size_t{9}, ssize_t{-9}, intmax_t{-1},
                     ptrdiff_t{-2}, 300, 70000, 70000, 5LL);
  EXPECT_LIKE_PRINTF("%f %.2f %e %E %g %G %10.3f %-10.1f| %a", 3.14159, 2.5, 1e10, 1e-5, 0.0001,
                     1e20, -1.5, 2.25, 1.0);
  EXPECT_LIKE_PRINTF("%Lf %Lg", 1.25L, 3.5L);
  EXPECT_LIKE_PRINTF("%c%c %5c|%-3c|", 'a', 'b', 'c', 'd');
  EXPECT_LIKE_PRINTF("%p %p", static_cast<void*>(nullptr), reinterpret_cast<void*>(0x1234));
  // Star values are taken in order: width 6 for 1, width 4 left-aligned for 2, precision 5 for 3,
  // width 8 and precision 2 for 1.5, precision 3 for "abcdef".
  EXPECT_LIKE_PRINTF("%*d|%-*d|%.*d|%*.*f|%.*s", 6, 1, 4, 2, 5, 3, 8, 2, 1.5, 3, "abcdef");
  EXPECT_LIKE_PRINTF("%s %10s %-6s| %.2s", "plain", "right", "left", "cut");
  // A null string is passed on to snprintf, so the text matches whatever the C library prints for
  // it.
  EXPECT_LIKE_PRINTF("%s", static_cast<const char*>(nullptr));
  EXPECT_LIKE_PRINTF("100%% sure %d%%", 5);
  EXPECT_LIKE_PRINTF("no conversions at all");
}

TEST(MessageFormatTest, PercentFromStringArgumentsBecomesUnderscore) {
  struct Case {
    std::string result;
    std::string expected;
  };
  const Case cases[] = {
      {Format(512, "%s", "50%"), "50_"},
      {Format(512, "[%6s]", "5%"), "[    5_]"},
      {Format(512, "%.2s|%s", "%%%", "%d%s"), "__|_d_s"},
      {Format(512, "%ls", L"7%"), "7_"},
      {Format(512, "%d%% %s %c", 3, "x%", '%'), "3% x_ %"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(MessageFormatTest, OutputIsCutAtTheCapacity) {
  EXPECT_EQ(Format(8, "abcdefghij"), "abcdefg");
  // Capacity 8 leaves 7 characters: "ab" plus "cdefX". The output is then full and "gh" is
  // dropped.
  EXPECT_EQ(Format(8, "ab%sgh", "cdefXYZ"), "abcdefX");
  EXPECT_EQ(Format(8, "%d and more", 123456789), "1234567");
  EXPECT_EQ(Format(6, "%s", "%%%%%%%%"), "_____");
  EXPECT_EQ(Format(1, "%s", "anything"), "");
  // snprintf keeps only the first 3 padding spaces of the 1000-wide field.
  EXPECT_EQ(Format(4, "%1000d", 1), "   ");
}

TEST(MessageFormatTest, OddFormatsStayHarmless) {
  int stored = -1;
  // The pointer for %n is consumed, so %d still gets 5.
  EXPECT_EQ(Format(64, "a%nb %d", &stored, 5), "ab 5");
  EXPECT_EQ(stored, -1);  // %n never writes
  EXPECT_EQ(Format(64, "%y %d", 5), "%y 5");
  EXPECT_EQ(Format(64, "end %"), "end %");
  EXPECT_EQ(Format(64, "end %-"), "end %-");
  // A width beyond INT_MAX makes snprintf fail, so nothing is written for it. Its argument 1 is
  // still taken, so %d prints 2.
  EXPECT_EQ(Format(64, "%2147483648d|%d", 1, 2), "|2");
  // Seventy zeros make the piece longer than 64 bytes, so it is formatted as a bare "%d" and
  // prints "7" without padding.
  std::string longSpec = "%" + std::string(70, '0') + "5d|%s";
  EXPECT_EQ(Format(64, longSpec.c_str(), 7, "next"), "7|next");
  EXPECT_EQ(Format(64, nullptr), "");
}

}  // namespace
}  // namespace nqtrace
