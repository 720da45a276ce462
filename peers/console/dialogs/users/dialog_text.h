// Internal helpers of the user dialogs.
#pragma once

#include <string>

#include "peers/console/host/control_set.h"

namespace qorvdlgs {

// The text of control `id` without leading and trailing blanks.
std::string TrimmedText(OstrelControlSet& controls, int id);

}  // namespace qorvdlgs
