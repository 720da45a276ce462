// Internal: names as the server compares them (without regard to ASCII case).
#pragma once

#include <string>

namespace harrow {

// `a` and `b` equal without regard to ASCII letter case.
bool SameName(const std::string& a, const std::string& b);
// `name` with ASCII letters in lower case, the key of a name in a lookup table.
std::string NameKey(const std::string& name);

}  // namespace harrow
