// Internal: the notifier's wide event texts as the console's UTF-8 strings.
#pragma once

#include <string>

namespace qorvenvs {

// `text` (UTF-32 wchar_t, null-terminated; null gives "") in UTF-8. Code points
// that are not characters become U+FFFD.
std::string WideToUtf8(const wchar_t* text);

}  // namespace qorvenvs
