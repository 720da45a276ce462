// DOS date and time: a 32-bit value with year - 1980 in bits 25-31, month in 21-24,
// day in 16-20, hour in 11-15, minute in 5-10 and seconds / 2 in 0-4.
#pragma once

#include <cstdint>
#include <ctime>

namespace common {

struct DosDateTime {
  int year = 1980;  // full year
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;  // even seconds survive packing; an odd one loses its last second
};

// Packs the fields; each is masked to its bit width (the year field keeps the low 7
// bits of year - 1980, so years before 1980 or after 2107 wrap).
uint32_t PackDosDateTime(const DosDateTime& value);

// Unpacks a value; the seconds are twice the stored field.
DosDateTime UnpackDosDateTime(uint32_t packed);

// The local time `t` as DOS fields.
DosDateTime DosDateTimeFromTime(std::time_t t);

// The current local date and time, packed.
uint32_t CurrentDosDateTime();

}  // namespace common
