// The dialogs' common answer to a refused object-model call.
#pragma once

#include <string>

namespace qorvdlgs {

// `result` of an object-model call; 0 shows the object model's last error text in an
// error box captioned `caption`. True when the call succeeded.
bool Stored(int result, const std::string& caption);

}  // namespace qorvdlgs
