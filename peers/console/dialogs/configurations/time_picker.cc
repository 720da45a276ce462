#include "peers/console/dialogs/configurations/time_picker.h"

#include <cstdio>

namespace qorvdlgs {

bool SetTimePicker(OstrelControlSet& controls, int id, int hour, int minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  controls.SetText(id, text);
  return true;
}

bool GetTimePicker(OstrelControlSet& controls, int id, int& hour, int& minute) {
  std::string text = controls.GetText(id);
  int h = 0, m = 0, used = 0;
  // "H:MM" or "HH:MM", and nothing after (a browser may add ":SS", which is dropped).
  if (std::sscanf(text.c_str(), "%2d:%2d%n", &h, &m, &used) != 2) return false;
  if (text[used] != '\0' && text[used] != ':') return false;
  if (h < 0 || h > 23 || m < 0 || m > 59) return false;
  hour = h;
  minute = m;
  return true;
}

}  // namespace qorvdlgs
