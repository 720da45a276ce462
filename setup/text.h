// ASCII case rules for registry names, folders and the search path, which compare
// without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

std::string UpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

}  // namespace ostrel
