// The progress window of the object model's long operations (user imports, exports,
// moves, restores): CDlgProgress::Callback is the callback those operations take.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"

class COstrelProgressWindow;

class QORVDLGS_API CDlgProgress {
 public:
  // The object model's progress protocol, on the UI thread: -2 keeps `text` as the
  // next window's title; 0 shows the window (`value`: the total of the steps); 1 shows
  // `text`, adds `value` to the position and returns 1 to go on or 0 once the user
  // pressed Cancel; -3 shows the window again (0 when there is none); -1 closes it.
  // Other codes return 1. One window at a time.
  static int Callback(int code, char* text, unsigned long value);

  // The window of the running operation; nullptr when none is shown.
  static COstrelProgressWindow* Current();
};
