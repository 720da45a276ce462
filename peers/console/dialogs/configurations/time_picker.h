// A time-of-day picker control holds "HH:MM" (00:00 to 23:59).
#pragma once

#include "peers/console/host/control_set.h"

namespace qorvdlgs {

// Puts hour:minute into picker `id`. False, leaving the picker as it was, when the
// picker refuses it (hour outside 0-23 or minute outside 0-59).
bool SetTimePicker(OstrelControlSet& controls, int id, int hour, int minute);
// The picker's time. False when its text is not a time of day.
bool GetTimePicker(OstrelControlSet& controls, int id, int& hour, int& minute);

}  // namespace qorvdlgs
