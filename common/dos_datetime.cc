/*
 * Converts between DOS date-time fields and their packed 32-bit form, and reads the local clock
 * into those fields; CurrentDosDateTime chains the clock read and the packing.
 */
#include "common/dos_datetime.h"

namespace common {

uint32_t PackDosDateTime(const DosDateTime& v) {
  // Each value is masked before it is shifted, so an out-of-range field cannot spill into its
  // neighbour: month 16 becomes 16 & 0x0F = 0.
  auto field = [](int value, uint32_t mask, int shift) {
    return (static_cast<uint32_t>(value) & mask) << shift;
  };
  return field(v.year - 1980, 0x7F, 25) | field(v.month, 0x0F, 21) | field(v.day, 0x1F, 16) |
         field(v.hour, 0x1F, 11) | field(v.minute, 0x3F, 5) | field(v.second / 2, 0x1F, 0);
}

DosDateTime UnpackDosDateTime(uint32_t packed) {
  DosDateTime v;
  // The year needs no mask because the shift by 25 leaves only the top 7 bits.
  v.year = static_cast<int>(packed >> 25) + 1980;
  v.month = static_cast<int>((packed >> 21) & 0x0F);
  v.day = static_cast<int>((packed >> 16) & 0x1F);
  v.hour = static_cast<int>((packed >> 11) & 0x1F);
  v.minute = static_cast<int>((packed >> 5) & 0x3F);
  v.second = static_cast<int>(packed & 0x1F) * 2;
  return v;
}

DosDateTime DosDateTimeFromTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  DosDateTime v;
  // tm_year counts from 1900 and tm_mon from 0, which gives these offsets.
  v.year = local.tm_year + 1900;
  v.month = local.tm_mon + 1;
  v.day = local.tm_mday;
  v.hour = local.tm_hour;
  v.minute = local.tm_min;
  v.second = local.tm_sec;
  return v;
}

uint32_t CurrentDosDateTime() {
  return PackDosDateTime(DosDateTimeFromTime(std::time(nullptr)));
}

}  // namespace common
