/*
 * Turns a window's day flags and its start and end minutes into one line, with texts from the
 * resources and a 24- or 12-hour form picked by the time picture's first letter.
 */
#include "plugin/clientprefs/throttling_text.h"

#include <cstdio>

#include "peers/console/host/resources.h"

std::string WindowTime(int minutes, const std::string& timePattern) {
  // The end of the day may be written 24:00 in the 24-hour form.
  int hour = (minutes / 60) % 25, minute = minutes % 60;
  char text[16];
  if (!timePattern.empty() && timePattern[0] == 'h') {
    hour %= 24;
    int twelve = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(text, sizeof text, "%02d:%02d %s", twelve, minute, hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  }
  return text;
}

std::string ThrottlingWindowText(const int flags[8], int start, int end,
                                 const std::string& timePattern) {
  if (flags[7] == 0) return OstrelLoadString(IDS_NO_WINDOW);
  std::string text;
  int count = 0;
  for (int i = 0; i < 7; ++i) {
    if (flags[i] == 0) continue;
    text += " " + OstrelLoadString(IDS_DAY_FIRST + i);
    ++count;
  }
  // Five days with Sunday and Saturday off replace the day list, and so do seven days; otherwise
  // the list keeps its leading space.
  bool workingWeek = count == 5 && flags[0] == 0 && flags[6] == 0;
  if (workingWeek) text = OstrelLoadString(IDS_WORKING_WEEK);
  if (count == 7) text = OstrelLoadString(IDS_EVERY_DAY);
  return text + " " + WindowTime(start, timePattern) + " - " + WindowTime(end, timePattern);
}
