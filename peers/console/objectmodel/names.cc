/*
 * Compares and folds names byte by byte through std::tolower, casting each byte to unsigned char
 * so bytes above 127 are not passed as negative values.
 */
#include "peers/console/objectmodel/names.h"

#include <cctype>

namespace harrow {

bool SameName(const std::string& a, const std::string& b) {
  // Unequal lengths differ at once, so folding never changes a string's length.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string NameKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace harrow
