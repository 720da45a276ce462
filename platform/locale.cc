/*
 * Builds a UserLocale from environment variables and a fixed table, and formats dates and times
 * with Windows-style pictures. LocaleFrom takes the first variable that is set and strips its
 * encoding. FindLocale then looks the name up in kLocales, first exactly and then by two-letter
 * language. FormatDate and FormatTime both go through FormatPicture, which walks a picture in runs
 * of one letter. TimePatternWithoutSeconds edits a picture before it is used in that way.
 */
#include "platform/locale.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

struct LocaleEntry {
  const char* name;
  const char* language;
  const char* shortDate;
  const char* time;
  int codePage;
};

// The locales we know; the first entry of a language also serves other countries
// of that language we do not list.
constexpr LocaleEntry kLocales[] = {
    {"en_US", "ENU", "M/d/yyyy", "h:mm:ss tt", 1252},
    {"en_GB", "ENG", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"en_AU", "ENA", "d/MM/yyyy", "h:mm:ss tt", 1252},
    {"en_CA", "ENC", "dd/MM/yyyy", "h:mm:ss tt", 1252},
    {"en_IE", "ENI", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"en_NZ", "ENZ", "d/MM/yyyy", "h:mm:ss tt", 1252},
    {"de_DE", "DEU", "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"de_AT", "DEA", "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"de_CH", "DES", "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"fr_FR", "FRA", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"fr_BE", "FRB", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"fr_CA", "FRC", "yyyy-MM-dd", "HH:mm:ss", 1252},
    {"fr_CH", "FRS", "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"it_IT", "ITA", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"es_ES", "ESN", "dd/MM/yyyy", "H:mm:ss", 1252},
    {"nl_NL", "NLD", "d-M-yyyy", "H:mm:ss", 1252},
    {"pt_BR", "PTB", "dd/MM/yyyy", "HH:mm:ss", 1252},
    {"pt_PT", "PTG", "dd-MM-yyyy", "HH:mm:ss", 1252},
    {"sv_SE", "SVE", "yyyy-MM-dd", "HH:mm:ss", 1252},
    {"da_DK", "DAN", "dd-MM-yyyy", "HH:mm:ss", 1252},
    {"nb_NO", "NOR", "dd.MM.yyyy", "HH:mm:ss", 1252},
    {"fi_FI", "FIN", "d.M.yyyy", "H:mm:ss", 1252},
    {"pl_PL", "PLK", "yyyy-MM-dd", "HH:mm:ss", 1250},
    {"cs_CZ", "CSY", "d.M.yyyy", "H:mm:ss", 1250},
    {"ru_RU", "RUS", "dd.MM.yyyy", "H:mm:ss", 1251},
    {"ja_JP", "JPN", "yyyy/MM/dd", "H:mm:ss", 932},
    {"zh_CN", "CHS", "yyyy/M/d", "H:mm:ss", 936},
    {"zh_TW", "CHT", "yyyy/M/d", "tt hh:mm:ss", 950},
    {"ko_KR", "KOR", "yyyy-MM-dd", "tt h:mm:ss", 949},
};

const LocaleEntry* FindLocale(const std::string& name) {
  for (const LocaleEntry& entry : kLocales) {
    if (name == entry.name) return &entry;
  }
  // Only the text before the first '_' is compared with each entry's first two characters, so
  // "de_LU" reaches de_DE, the first de row. A name without '_' is compared whole: "de" matches,
  // "deu" does not.
  std::string language = name.substr(0, name.find('_'));
  for (const LocaleEntry& entry : kLocales) {
    if (language == std::string(entry.name).substr(0, 2)) return &entry;
  }
  return nullptr;
}

const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};
const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};

// Day of the week, 0 Sunday (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  // January and February count in the previous year, so the year/4, year/100 and year/400 terms
  // add the leap day only from March on. Example: 2024-01-01 uses year 2023, giving
  // (2023+505-20+5+0+1) % 7 = 1, Monday.
  if (month < 3) year -= 1;
  int dow = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
  // C++ % keeps the sign of the dividend, so a negative year can give a negative remainder; adding
  // 7 brings it into 0..6.
  return dow < 0 ? dow + 7 : dow;
}

std::string Number(int value, int width) {
  char buffer[24];
  // %0*d pads with zeros to at least `width` digits and never cuts: Number(5, 2) gives "05",
  // Number(2024, 2) gives "2024".
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Formats a Windows picture. Runs of one letter are the fields; quoted text is kept.
std::string FormatPicture(std::string_view pattern, int year, int month, int day, int hour,
                          int minute, int second) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\'') {
      // An unclosed quote runs to the end of the picture; i then moves past the end and the loop
      // stops.
      size_t close = pattern.find('\'', i + 1);
      if (close == std::string_view::npos) close = pattern.size();
      if (close == i + 1) {
        out += '\'';  // '' is a quote
      } else {
        out += pattern.substr(i + 1, close - i - 1);
      }
      i = close + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // 12-hour value: hours 0 and 12 show 12, and 13 shows 1.
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    switch (c) {
      case 'd':
        if (run <= 2)
          out += Number(day, static_cast<int>(run));
        else if (run == 3)
          out += std::string(kDayNames[DayOfWeek(year, month, day)]).substr(0, 3);
        else
          out += kDayNames[DayOfWeek(year, month, day)];
        break;
      case 'M':
        if (run <= 2)
          out += Number(month, static_cast<int>(run));
        else if (month >= 1 && month <= 12)
          out +=
              run == 3 ? std::string(kMonthNames[month - 1]).substr(0, 3) : kMonthNames[month - 1];
        break;
      case 'y':
        if (run <= 2)
          out += Number(year % 100, static_cast<int>(run));
        else
          out += Number(year, 4);
        break;
      case 'g':
        out += "A.D.";
        break;
      case 'h':
        out += Number(h12, run >= 2 ? 2 : 1);
        break;
      case 'H':
        out += Number(hour, run >= 2 ? 2 : 1);
        break;
      case 'm':
        out += Number(minute, run >= 2 ? 2 : 1);
        break;
      case 's':
        out += Number(second, run >= 2 ? 2 : 1);
        break;
      case 't':
        // Hours from 12 on are PM; "t" gives a single letter.
        out += run >= 2 ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P");
        break;
      default:
        // Any other character is copied as often as it repeats, so separators such as ':' and '/'
        // pass through.
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

}  // namespace

namespace {

// The locale named by the first of `variables` that is set.
UserLocale LocaleFrom(std::initializer_list<const char*> variables) {
  std::string value;
  for (const char* variable : variables) {
    const char* env = std::getenv(variable);
    if (env && *env) {
      value = env;
      break;
    }
  }
  // Cuts the encoding and modifier: "de_DE.UTF-8" gives "de_DE".
  std::string name = value.substr(0, value.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") name = "en_US";
  const LocaleEntry* entry = FindLocale(name);
  // An unknown language keeps its own name but takes the values of the first row, en_US.
  if (!entry) entry = &kLocales[0];
  UserLocale locale;
  locale.name = name;
  locale.language = entry->language;
  locale.shortDatePattern = entry->shortDate;
  locale.timePattern = entry->time;
  locale.ansiCodePage = entry->codePage;
  return locale;
}

}  // namespace

std::string FormatLocalNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit in 64 bytes with its terminator, and the
  // result is then "".
  size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

UserLocale CurrentLocale() { return LocaleFrom({"LC_ALL", "LC_TIME", "LANG"}); }

UserLocale MessagesLocale() { return LocaleFrom({"LC_ALL", "LC_MESSAGES", "LANG"}); }

std::string FormatDate(std::string_view pattern, int year, int month, int day) {
  return FormatPicture(pattern, year, month, day, 0, 0, 0);
}

std::string FormatTime(std::string_view pattern, int hour, int minute, int second) {
  // The date is fixed, so a picture with date fields shows 1 January 1980.
  return FormatPicture(pattern, 1980, 1, 1, hour, minute, second);
}

std::string TimePatternWithoutSeconds(std::string_view pattern) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // The quote state flips on every quote, so an 's' inside quoted text is kept.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 's') {
      // Drop the run of 's' and the separator text between it and the field before.
      while (i + 1 < pattern.size() && pattern[i + 1] == 's') ++i;
      // Pops everything back to the previous field letter. Example: "h:mm:ss tt" has out "h:mm:"
      // at the first 's'; the ':' is popped and " tt" follows, giving "h:mm tt".
      while (!out.empty() && std::string_view("hHmst").find(out.back()) == std::string_view::npos) {
        out.pop_back();
      }
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace platform
