// DOS date and time to and from the "ddmmyyyy hhmmss" text, and a hexadecimal DOS
// value to the user's local date and time.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "common/dos_datetime.h"
#include "common/message_numbers.h"
#include "platform/locale.h"

using namespace clientstub;

namespace {

constexpr size_t kMinDateTimeText = 13;  // "ddmmyyyy hhmm"
constexpr size_t kFormatBufferSize = 512;

// The decimal number at the leading digits of text[from, from + length).
int NumberAt(const char* text, size_t from, size_t length) {
  std::string part(text + from, length);
  return std::atoi(part.c_str());
}

bool DaysInMonthAllow(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" {

unsigned long nqcConvertToDosDateTime(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  size_t length = std::strlen(text);
  if (length < kMinDateTimeText) {
    LastError().SetNumbered(common::kMsgDateTimeTooShort, text);
    return 0;
  }
  common::DosDateTime value;
  value.day = NumberAt(text, 0, 2);
  value.month = NumberAt(text, 2, 2);
  value.year = NumberAt(text, 4, 4);
  value.hour = NumberAt(text, 9, 2);
  value.minute = NumberAt(text, 11, 2);
  value.second = length >= 14 ? NumberAt(text, 13, 2) : 0;
  return common::PackDosDateTime(value);
}

int nqcConvertFromDosDateTime(unsigned long value, char* out) {
  common::DosDateTime v = common::UnpackDosDateTime(static_cast<uint32_t>(value));
  if (out == nullptr) return 0;
  // Each field is bounded by its bit width, so the text is always 15 characters.
  return std::snprintf(out, 16, "%02d%02d%04d %02d%02d%02d", v.day, v.month, v.year, v.hour,
                       v.minute, v.second);
}

int nqcConvertHexToDate(const char* hex, char* out) {
  uint32_t packed = 0;
  for (int i = 0; hex != nullptr && i < 8 && hex[i] != '\0'; ++i) {
    int digit = HexDigit(hex[i]);
    if (digit >= 0) packed = (packed << 4) + static_cast<uint32_t>(digit);
  }
  if (out == nullptr) return 0;
  out[0] = '\0';
  common::DosDateTime v = common::UnpackDosDateTime(packed);
  platform::UserLocale locale = platform::CurrentLocale();
  // A value that is no real date or time is not formatted, as the system would refuse.
  std::string text;
  if (DaysInMonthAllow(v.year, v.month, v.day)) {
    text = platform::FormatDate(locale.shortDatePattern, v.year, v.month, v.day);
    if (text.size() >= kFormatBufferSize) text.resize(kFormatBufferSize - 1);
  }
  if (v.hour < 24 && v.minute < 60 && v.second < 60) {
    std::string time = platform::FormatTime(locale.timePattern, v.hour, v.minute, v.second);
    if (time.size() >= kFormatBufferSize) time.resize(kFormatBufferSize - 1);
    text += "  " + time;
  }
  CopyBounded(text, out, kTextSize);
  return 0;
}

}  // extern "C"
