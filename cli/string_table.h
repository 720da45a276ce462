// "/PrintStringTable": every non-empty message text numbered 0 to 50000, a line each.
#pragma once

#include <ostream>

#include "platform/message_module.h"

namespace cli {

void WriteStringTable(const platform::MessageModule& messages, std::ostream& out);

}  // namespace cli
