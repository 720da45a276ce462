/*
 * Turns a backup's name into its number by shifting in each hexadecimal digit, in either case, and
 * skipping every other character.
 */
#include "plugin/monitoring/backup_number.h"

namespace qorvplugin {

uint32_t BackupNumberFromName(const std::string& name) {
  uint32_t number = 0;
  for (char c : name) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit >= 0) number = (number << 4) | static_cast<uint32_t>(digit);
  }
  return number;
}

}  // namespace qorvplugin
