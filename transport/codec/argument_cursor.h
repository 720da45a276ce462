// Reading "~~"-separated argument texts field by field. A field ends at the first
// two consecutive tildes; a single "~" is ordinary text, there is no escape, and a
// value ending in "~" merges that tilde into the separator ("a~~~b" reads "a", "~b").
// The text after the last separator is the last field; an empty text holds one
// empty field.
#ifndef TRANSPORT_CODEC_ARGUMENT_CURSOR_H_
#define TRANSPORT_CODEC_ARGUMENT_CURSOR_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codec {

inline constexpr std::string_view kFieldSeparator = "~~";

// One text being read and the position of its next field. When a getter returns
// false the text is used up; the connection code then sets message 11209
// ("no field left") for its caller.
class ArgumentCursor {
 public:
  // Makes a copy of `text` the text to read: position 0, current field empty.
  void SetText(std::string_view text);

  // Takes the next field into current() and returns true; when the text is used up,
  // empties current() and returns false.
  bool Next();

  // Typed getters: take the next field and convert it. On false the output is
  // left untouched.
  bool NextString(std::string& out);
  // Decimal as atoi: leading blanks, optional sign, leading digits; 0 when none.
  // Values beyond the type's range saturate (never undefined behaviour).
  bool NextInt(int& out);
  bool NextLong(long& out);
  // Decimal as strtoul with base 10 (a leading "-" negates modulo 2^64).
  bool NextULong(unsigned long& out);

  // Copies the next field into `out` cut to `size` - 1 bytes and terminated; never
  // writes more than `size` bytes (nothing when size is 0). Returns false, out
  // untouched, when the text is used up.
  bool NextInto(char* out, size_t size);

  const std::string& current() const { return current_; }
  std::string_view text() const { return text_; }
  // Index where the next field begins; text().size() + 100 once the text is used up.
  size_t position() const { return position_; }
  bool used_up() const { return position_ > text_.size(); }

 private:
  std::string text_;
  size_t position_ = 0;
  std::string current_;
};

// All fields of `text`, in order, with the same rules as the cursor (so an empty text
// gives one empty field, "x~~" gives "x" and "").
std::vector<std::string> SplitFields(std::string_view text);

// Decimal conversions of one field, as the cursor's typed getters do them.
int FieldToInt(std::string_view field);
long FieldToLong(std::string_view field);
unsigned long FieldToULong(std::string_view field);

}  // namespace codec

#endif  // TRANSPORT_CODEC_ARGUMENT_CURSOR_H_
