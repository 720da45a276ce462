// A row of the server's activity or connectivity monitor: one text whose fields are
// separated by "#". The lists show the first five.
#pragma once

#include <array>
#include <string>

namespace qorvplugin {

constexpr size_t kMonitorFields = 5;
using MonitorRow = std::array<std::string, kMonitorFields>;

// The first five fields of `row`; fields beyond the fifth are dropped, missing ones
// stay empty.
MonitorRow SplitMonitorRow(const std::string& row);

}  // namespace qorvplugin
