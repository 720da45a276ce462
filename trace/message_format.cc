#include "trace/message_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace nqtrace {
namespace {

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kIntMax, kSize, kPtrDiff, kLongDouble };

// Bounded output: keeps the text terminated and drops whatever does not fit.
class Output {
 public:
  Output(char* out, size_t capacity) : out_(out), capacity_(capacity) { out_[0] = '\0'; }

  void Append(const char* text, size_t n) {
    if (n > Room() - 1) n = Room() - 1;
    memcpy(out_ + length_, text, n);
    length_ += n;
    out_[length_] = '\0';
  }

  // Formats one conversion (`piece` alone, with its '*' values) at the end. A string
  // conversion gets its '%' characters replaced.
  template <typename T>
  void Convert(const char* piece, const int* stars, int starCount, T value, bool isString) {
    char* at = out_ + length_;
    int n = -1;
    // The piece was taken apart and checked by the caller; its values match it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (starCount) {
      case 0:
        n = snprintf(at, Room(), piece, value);
        break;
      case 1:
        n = snprintf(at, Room(), piece, stars[0], value);
        break;
      default:
        n = snprintf(at, Room(), piece, stars[0], stars[1], value);
        break;
    }
#pragma GCC diagnostic pop
    if (n < 0) {  // e.g. a width beyond INT_MAX, or a wide text the locale cannot encode
      *at = '\0';
      return;
    }
    size_t written = static_cast<size_t>(n) < Room() ? static_cast<size_t>(n) : Room() - 1;
    if (isString) {
      for (size_t i = 0; i < written; ++i) {
        if (at[i] == '%') at[i] = '_';
      }
    }
    length_ += written;
  }

  bool Full() const {
    return length_ + 1 >= capacity_;
  }
  size_t length() const {
    return length_;
  }

 private:
  size_t Room() const {
    return capacity_ - length_;
  }

  char* out_;
  size_t capacity_;
  size_t length_ = 0;
};

bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

Length ParseLength(const char*& p) {
  switch (*p) {
    case 'h':
      if (p[1] == 'h') {
        p += 2;
        return Length::kChar;
      }
      ++p;
      return Length::kShort;
    case 'l':
      if (p[1] == 'l') {
        p += 2;
        return Length::kLongLong;
      }
      ++p;
      return Length::kLong;
    case 'q':
      ++p;
      return Length::kLongLong;
    case 'j':
      ++p;
      return Length::kIntMax;
    case 'z':
      ++p;
      return Length::kSize;
    case 't':
      ++p;
      return Length::kPtrDiff;
    case 'L':
      ++p;
      return Length::kLongDouble;
    default:
      return Length::kNone;
  }
}

// Walks the format one piece at a time: literal text is copied, each conversion is
// formatted on its own with the argument taken here, so that string arguments can be
// told apart from the rest.
class Formatter {
 public:
  Formatter(Output& out, va_list args) : out_(out) { va_copy(args_, args); }
  ~Formatter() { va_end(args_); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  void Run(const char* p) {
    while (*p != '\0' && !out_.Full()) {
      if (*p != '%') {
        const char* next = strchr(p, '%');
        size_t n = next != nullptr ? static_cast<size_t>(next - p) : strlen(p);
        out_.Append(p, n);
        p += n;
        continue;
      }
      if (p[1] == '%') {
        out_.Append("%", 1);
        p += 2;
        continue;
      }
      p = Conversion(p);
    }
  }

 private:
  // Handles the conversion starting at `start` ('%'); returns where the text goes on.
  const char* Conversion(const char* start) {
    const char* p = start + 1;
    int stars[2];
    int starCount = 0;
    while (IsFlag(*p)) ++p;
    if (*p == '*') {
      stars[starCount++] = va_arg(args_, int);
      ++p;
    } else {
      while (IsDigit(*p)) ++p;
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        stars[starCount++] = va_arg(args_, int);
        ++p;
      } else {
        while (IsDigit(*p)) ++p;
      }
    }
    Length length = ParseLength(p);
    char conversion = *p;
    if (conversion == '\0') {  // a format that ends inside a conversion
      out_.Append(start, static_cast<size_t>(p - start));
      return p;
    }
    ++p;

    char piece[64];
    size_t pieceLength = static_cast<size_t>(p - start);
    bool pieceFits = pieceLength < sizeof piece;
    if (pieceFits) {
      memcpy(piece, start, pieceLength);
      piece[pieceLength] = '\0';
    } else {
      // Only absurd widths get here: the value is still taken so the next
      // conversions stay in step, but written as its bare conversion.
      piece[0] = '%';
      piece[1] = conversion;
      piece[2] = '\0';
      starCount = 0;
    }
    Dispatch(piece, stars, starCount, length, conversion, start, p);
    return p;
  }

  template <typename T>
  void Put(const char* piece, const int* stars, int starCount, T value, bool isString = false) {
    out_.Convert(piece, stars, starCount, value, isString);
  }

  void Dispatch(const char* piece, const int* stars, int starCount, Length length, char conversion,
                const char* start, const char* end) {
    switch (conversion) {
      case 'd':
      case 'i':
        switch (length) {
          case Length::kLong:
            Put(piece, stars, starCount, va_arg(args_, long));
            break;
          case Length::kLongLong:
            Put(piece, stars, starCount, va_arg(args_, long long));
            break;
          case Length::kIntMax:
            Put(piece, stars, starCount, va_arg(args_, intmax_t));
            break;
          case Length::kSize:
            Put(piece, stars, starCount, va_arg(args_, ssize_t));
            break;
          case Length::kPtrDiff:
            Put(piece, stars, starCount, va_arg(args_, ptrdiff_t));
            break;
          default:
            Put(piece, stars, starCount, va_arg(args_, int));
            break;
        }
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        switch (length) {
          case Length::kLong:
            Put(piece, stars, starCount, va_arg(args_, unsigned long));
            break;
          case Length::kLongLong:
            Put(piece, stars, starCount, va_arg(args_, unsigned long long));
            break;
          case Length::kIntMax:
            Put(piece, stars, starCount, va_arg(args_, uintmax_t));
            break;
          case Length::kSize:
            Put(piece, stars, starCount, va_arg(args_, size_t));
            break;
          case Length::kPtrDiff:
            Put(piece, stars, starCount, va_arg(args_, ptrdiff_t));
            break;
          default:
            Put(piece, stars, starCount, va_arg(args_, unsigned));
            break;
        }
        break;
      case 'c':
        if (length == Length::kLong) {
          Put(piece, stars, starCount, va_arg(args_, wint_t));
        } else {
          Put(piece, stars, starCount, va_arg(args_, int));
        }
        break;
      case 's':
        if (length == Length::kLong) {
          Put(piece, stars, starCount, va_arg(args_, const wchar_t*), true);
        } else {
          Put(piece, stars, starCount, va_arg(args_, const char*), true);
        }
        break;
      case 'p':
        Put(piece, stars, starCount, va_arg(args_, void*));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length == Length::kLongDouble) {
          Put(piece, stars, starCount, va_arg(args_, long double));
        } else {
          Put(piece, stars, starCount, va_arg(args_, double));
        }
        break;
      case 'n':  // never written through: a trace line must not store into memory
        (void)va_arg(args_, void*);
        break;
      default:  // unknown: shown as written, no argument taken
        out_.Append(start, static_cast<size_t>(end - start));
        break;
    }
  }

  Output& out_;
  va_list args_;
};

}  // namespace

size_t FormatTraceMessage(char* out, size_t capacity, const char* format, va_list args) {
  Output output(out, capacity);
  if (format == nullptr) return 0;
  Formatter formatter(output, args);
  formatter.Run(format);
  return output.length();
}

}  // namespace nqtrace
