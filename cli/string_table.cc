/*
 * Prints every non-empty message text numbered 0 to 50000 inclusive, skipping gaps without blank
 * lines.
 */
#include "cli/string_table.h"

namespace cli {

void WriteStringTable(const platform::MessageModule& messages, std::ostream& out) {
  for (unsigned number = 0; number <= 50000; ++number) {
    const std::string text = messages.Text(number);
    if (!text.empty()) out << text << '\n';
  }
  out.flush();
}

}  // namespace cli
