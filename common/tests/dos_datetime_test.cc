/*
 * Tests DOS date-time packing against known bit patterns, round trips through unpacking, the
 * masking of out-of-range fields, and conversion of a time_t under a fixed UTC zone.
 */
#include "common/dos_datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(DosDateTimeTest, PacksFieldsIntoTheirBits) {
  struct Case {
    common::DosDateTime in;
    uint32_t packed;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000u},
      // Date word 0x3598: 26 (2006), 12, 24; time word 0x7BDD: 15, 30, 29 (58 seconds).
      {{2006, 12, 24, 15, 30, 58}, 0x35987BDDu},
      {{2107, 12, 31, 23, 59, 58}, 0xFF9FBF7Du},
  };
  // For 1980-01-01 the year and time fields are 0. Month 1 gives 1 << 21 = 0x200000 and day 1
  // gives 1 << 16 = 0x10000, which together make 0x00210000.
  for (const Case& c : cases) EXPECT_EQ(common::PackDosDateTime(c.in), c.packed) << c.in.year;
}

TEST(DosDateTimeTest, RoundTripsAndHalvesSeconds) {
  struct Case {
    common::DosDateTime in;
    int secondsBack;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0},
      {{2023, 7, 31, 23, 59, 59}, 58},  // odd seconds lose one
      {{2107, 12, 31, 12, 0, 2}, 2},    // the last year that fits
  };
  for (const Case& c : cases) {
    // Only the seconds can differ after packing and unpacking; every other field must come back
    // unchanged.
    common::DosDateTime out = common::UnpackDosDateTime(common::PackDosDateTime(c.in));
    EXPECT_EQ(out.year, c.in.year);
    EXPECT_EQ(out.month, c.in.month);
    EXPECT_EQ(out.day, c.in.day);
    EXPECT_EQ(out.hour, c.in.hour);
    EXPECT_EQ(out.minute, c.in.minute);
    EXPECT_EQ(out.second, c.secondsBack);
  }
}

TEST(DosDateTimeTest, OutOfRangeFieldsStayInTheirBits) {
  // A year past 2107 keeps the low 7 bits and does not spill into other fields.
  uint32_t packed = common::PackDosDateTime({2108, 1, 1, 0, 0, 0});
  // 2108 - 1980 = 128, and the low 7 bits of 128 are 0, so the year unpacks as 1980.
  EXPECT_EQ(common::UnpackDosDateTime(packed).year, 1980);
  EXPECT_EQ(common::UnpackDosDateTime(packed).month, 1);
  // All five seconds bits set give 31 * 2 = 62; unpacking does no range check.
  EXPECT_EQ(common::UnpackDosDateTime(0xFFFFFFFFu).second, 62);
}

TEST(DosDateTimeTest, FromLocalTime) {
  // Setting TZ to UTC and calling tzset makes localtime_r return UTC fields whatever the machine's
  // zone is; the variable stays set for later tests in the process.
  setenv("TZ", "UTC", 1);
  tzset();
  common::DosDateTime v = common::DosDateTimeFromTime(1167579000);  // 2006-12-31 15:30:00 UTC
  EXPECT_EQ(v.year, 2006);
  EXPECT_EQ(v.month, 12);
  EXPECT_EQ(v.day, 31);
  EXPECT_EQ(v.hour, 15);
  EXPECT_EQ(v.minute, 30);
  EXPECT_EQ(v.second, 0);
}

}  // namespace
