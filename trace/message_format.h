// The message part of a trace line: printf-style formatting in which every '%' that a
// "%s" argument brings into the text is written as '_' (the caller's string is not
// changed), so that a line read back never looks like a format of its own.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace nqtrace {

// Formats `format` with `args` into `out` (capacity >= 1): at most capacity - 1
// characters, always terminated; a longer result is cut. Returns the length written.
// "%n" writes nothing anywhere; an unknown conversion is copied as text. A null
// `format` gives "".
size_t FormatTraceMessage(char* out, size_t capacity, const char* format, va_list args);

}  // namespace nqtrace
