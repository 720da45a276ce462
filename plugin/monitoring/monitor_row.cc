/*
 * Cuts a row at each '#' into the five MonitorRow fields, left to right: "a#b#c#d#e#f" drops "f",
 * and "a#b" leaves three empty.
 */
#include "plugin/monitoring/monitor_row.h"

namespace qorvplugin {

MonitorRow SplitMonitorRow(const std::string& row) {
  MonitorRow fields;
  size_t start = 0;
  for (size_t i = 0; i < kMonitorFields; ++i) {
    size_t end = row.find('#', start);
    fields[i] = row.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace qorvplugin
