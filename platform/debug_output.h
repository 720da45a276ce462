// The debug-output sink (in place of the debugger output): silent unless
// QORV_DEBUG_OUTPUT names "stderr" or a file, to which each text is appended.
#pragma once

#include <string_view>

namespace platform {

void DebugOutput(std::string_view text);

}  // namespace platform
