// ASCII case rules for registry names, folders and the search path, which compare
// without regard to case; the length of registry text in characters.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

std::string UpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

// The number of characters of UTF-8 text (as many as the caller's code-page string had).
size_t CharacterCount(std::string_view utf8);

}  // namespace ostrel
