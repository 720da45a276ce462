// The text of a configuration's network throttling window as its general options node
// shows it: the flagged days (or the working-week or every-day text), then the window's
// start and end in the user's time form, or the no-window text. Day names and texts
// come from the plug-in's resource file.
#pragma once

#include <string>

enum : int {
  IDS_DAY_FIRST = 24700,  // seven day names, 24700 to 24706, Sunday first
  IDS_WORKING_WEEK = 24707,
  IDS_EVERY_DAY = 24708,
  IDS_NO_WINDOW = 24709,
};

// `flags`: the seven day flags and whether a window is set; `start` and `end` in
// minutes after midnight. `timePattern` is the locale's time picture: one that begins
// with a lower-case "h" gives the 12-hour form ("08:00 AM"), any other "08:00".
std::string ThrottlingWindowText(const int flags[8], int start, int end,
                                 const std::string& timePattern);

// One time of the window in the form `timePattern` asks for.
std::string WindowTime(int minutes, const std::string& timePattern);
