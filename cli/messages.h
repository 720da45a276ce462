// Numbered texts of the message-text module of the program.
#pragma once

#include <string>

#include "common/message_numbers.h"
#include "platform/message_module.h"

namespace cli {

// The program's module (QorvRes.<LLL> beside the program, in ../lib or in
// ../share/qorv), loaded once.
const platform::MessageModule& Messages();

// Message `number`; when the module lacks it, a short English text for the numbers
// this program uses, else "Message <number>", so an error is never printed blank.
std::string MessageText(unsigned number);

}  // namespace cli
