// The user's locale, from LC_ALL, LC_TIME or LANG (the first that is set), e.g.
// "de_DE.UTF-8". Known at least: en_US, en_GB, de_DE, fr_FR, ja_JP and more; another
// country of a known language takes that language's main values ("de_LU" those of
// de_DE); anything else falls back to en_US values with its own name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct UserLocale {
  std::string name;              // "en_US"
  std::string language;          // three letters: "ENU", "ENG", "DEU", "FRA"
  std::string shortDatePattern;  // Windows picture: "M/d/yyyy", "dd/MM/yyyy", "dd.MM.yyyy"
  std::string timePattern;       // Windows picture: "h:mm:ss tt", "HH:mm:ss"
  int ansiCodePage = 1252;
};

UserLocale CurrentLocale();

// The locale of the user's messages and language: from LC_ALL, LC_MESSAGES or LANG
// (the first that is set), by the same rules.
UserLocale MessagesLocale();

// The local time now, formatted by strftime's `format` (at most 63 characters).
std::string FormatLocalNow(const char* format);

// A date / time formatted with a Windows picture (d dd M MM yy yyyy, h hh H HH m mm
// s ss tt; text in single quotes kept).
std::string FormatDate(std::string_view pattern, int year, int month, int day);
std::string FormatTime(std::string_view pattern, int hour, int minute, int second);

// The time picture without its seconds field and the separator before it
// ("h:mm:ss tt" gives "h:mm tt"), as a time formatted without seconds shows it.
std::string TimePatternWithoutSeconds(std::string_view pattern);

}  // namespace platform
