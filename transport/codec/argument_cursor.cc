/*
 * Splits a "~~"-separated text into fields and converts fields to numbers. ArgumentCursor keeps
 * its own copy of the text, the start of the next field and the last field taken, and each typed
 * getter calls Next and then converts current(). SetText must come before reading each new text.
 * SplitFields applies the same splitting rules in one pass, without a cursor.
 */
#include "transport/codec/argument_cursor.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace codec {
namespace {

// The conversions need a terminated text; fields are short, so a copy is cheap.
long ToLong(std::string_view field) {
  const std::string text(field);
  return std::strtol(text.c_str(), nullptr, 10);  // saturates at LONG_MIN/LONG_MAX
}

// Position of a used-up text: its length plus 100.
constexpr size_t kUsedUpOffset = 100;

}  // namespace

int FieldToInt(std::string_view field) {
  const long value = ToLong(field);
  // strtol already saturates at the limits of long; this narrows further to int, so where long is
  // 64 bits "99999999999" gives INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

long FieldToLong(std::string_view field) {
  return ToLong(field);
}

unsigned long FieldToULong(std::string_view field) {
  const std::string text(field);
  return std::strtoul(text.c_str(), nullptr, 10);
}

void ArgumentCursor::SetText(std::string_view text) {
  text_.assign(text);
  position_ = 0;
  current_.clear();
}

bool ArgumentCursor::Next() {
  if (used_up()) {
    current_.clear();
    return false;
  }
  const size_t separator = text_.find(kFieldSeparator, position_);
  // With no separator left, the rest is the last field and the position jumps past the end, so
  // used_up() turns true. A text ending in "~~" instead leaves the position equal to its size, so
  // one more call still yields the empty last field.
  if (separator == std::string::npos) {
    current_.assign(text_, position_);
    position_ = text_.size() + kUsedUpOffset;
  } else {
    // For "a~~b", the first call takes "a" and moves to 3; the second finds no separator, takes
    // "b" and moves to 104.
    current_.assign(text_, position_, separator - position_);
    position_ = separator + kFieldSeparator.size();
  }
  return true;
}

bool ArgumentCursor::NextString(std::string& out) {
  if (!Next()) return false;
  out = current_;
  return true;
}

bool ArgumentCursor::NextInt(int& out) {
  if (!Next()) return false;
  out = FieldToInt(current_);
  return true;
}

bool ArgumentCursor::NextLong(long& out) {
  if (!Next()) return false;
  out = FieldToLong(current_);
  return true;
}

bool ArgumentCursor::NextULong(unsigned long& out) {
  if (!Next()) return false;
  out = FieldToULong(current_);
  return true;
}

bool ArgumentCursor::NextInto(char* out, size_t size) {
  if (!Next()) return false;
  if (size == 0) return true;
  // Keeps one byte for the terminator: the field "hello" with size 4 copies "hel".
  const size_t n = current_.size() < size - 1 ? current_.size() : size - 1;
  std::memcpy(out, current_.data(), n);
  out[n] = '\0';
  return true;
}

std::vector<std::string> SplitFields(std::string_view text) {
  std::vector<std::string> fields;
  size_t position = 0;
  for (;;) {
    const size_t separator = text.find(kFieldSeparator, position);
    if (separator == std::string_view::npos) {
      fields.emplace_back(text.substr(position));
      return fields;
    }
    fields.emplace_back(text.substr(position, separator - position));
    position = separator + kFieldSeparator.size();
  }
}

}  // namespace codec
