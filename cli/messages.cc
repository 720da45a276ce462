/*
 * Hands out the shared message module and turns message numbers into text. When the module has
 * none, two user-name messages fall back to built-in wording and every other number to "Message
 * <number>".
 */
#include "cli/messages.h"

#include "common/messages.h"

namespace cli {

const platform::MessageModule& Messages() {
  return common::LibraryMessages();
}

std::string MessageText(unsigned number) {
  std::string text = Messages().Text(number);
  if (!text.empty()) return text;
  switch (number) {
    case common::kMsgUserNameNeedsDomain:
      return "The user name must contain a domain, written as domain\\user or user@domain";
    case common::kMsgUserNameNeedsColon:
      return "The user name must contain a colon (:) to separate the domain from the user";
    default:
      return "Message " + std::to_string(number);
  }
}

}  // namespace cli
