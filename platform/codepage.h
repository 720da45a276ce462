// Conversions between numbered code pages (1252, 850, 932, ... and 65001 for UTF-8),
// wide text (wchar_t, UTF-32 here) and UTF-8, with iconv; and the system code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kCodePageUtf8 = 65001;

// True when the code page can be converted on this machine.
bool IsValidCodePage(int codePage);

// The numbers of the code pages this machine can convert, ascending (worked out
// once per process).
std::vector<int> InstalledCodePages();

// Converts bytes in `fromCodePage` to `toCodePage`. Characters that cannot be
// represented become '?'. False (and `out` empty) for an unknown code page.
bool ConvertCodePage(std::string_view in, int fromCodePage, int toCodePage, std::string& out);

// Multi-byte text in a code page to wide text and back. Invalid input is replaced,
// never a failure, except for an unknown code page (empty result).
std::wstring MultiByteToWide(std::string_view in, int codePage);
std::string WideToMultiByte(std::wstring_view in, int codePage);

// 8-bit text in the system code page (the ANSI code page of the user's locale, 1252 for
// western ones) to UTF-8 and back: the conversion at every interface that takes or
// returns code-page strings and keeps them in UTF-8 (the registry). Characters the
// target cannot hold become '?'. Text passes unchanged if the code page is unknown.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

}  // namespace platform
