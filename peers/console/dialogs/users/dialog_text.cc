/*
 * Trims spaces and tabs, but not other whitespace, from both ends of a control's text; an empty or
 * all-blank text gives an empty string.
 */
#include "peers/console/dialogs/users/dialog_text.h"

namespace qorvdlgs {

std::string TrimmedText(OstrelControlSet& controls, int id) {
  std::string text = controls.GetText(id);
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace qorvdlgs
