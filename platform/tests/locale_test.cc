/*
 * Checks how CurrentLocale and MessagesLocale choose a locale from the environment, and the
 * Windows-style date and time pictures those locales carry. It also checks FormatDate, FormatTime
 * and TimePatternWithoutSeconds on such pictures. SetLocaleEnv sets or clears LC_ALL, LC_TIME and
 * LANG together, and each test clears them at the end so later tests start with none set.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A null value unsets the variable rather than setting it empty, so the "" row below means LANG is
// set but empty.
void SetLocaleEnv(const char* all, const char* time, const char* lang) {
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  set("LC_ALL", all);
  set("LC_TIME", time);
  set("LANG", lang);
}

// The encoding suffix is dropped from the name. An unlisted region of a listed language (de_LU)
// takes that language's values. An unknown language, "C" and an empty LANG all give the en_US
// values.
TEST(LocaleTest, KnownLocales) {
  struct Case {
    const char* lang;
    const char* name;
    const char* language;
    const char* date;
    const char* time;
    int codePage;
  } cases[] = {
      {"en_US.UTF-8", "en_US", "ENU", "M/d/yyyy", "h:mm:ss tt", 1252},
      {"en_GB.UTF-8", "en_GB", "ENG", "dd/MM/yyyy", "HH:mm:ss", 1252},
      {"de_DE.UTF-8", "de_DE", "DEU", "dd.MM.yyyy", "HH:mm:ss", 1252},
      {"fr_FR", "fr_FR", "FRA", "dd/MM/yyyy", "HH:mm:ss", 1252},
      {"ja_JP.eucJP", "ja_JP", "JPN", "yyyy/MM/dd", "H:mm:ss", 932},
      {"de_LU.UTF-8", "de_LU", "DEU", "dd.MM.yyyy", "HH:mm:ss", 1252},  // language match
      {"xx_YY", "xx_YY", "ENU", "M/d/yyyy", "h:mm:ss tt", 1252},
      {"C", "en_US", "ENU", "M/d/yyyy", "h:mm:ss tt", 1252},
      {"", "en_US", "ENU", "M/d/yyyy", "h:mm:ss tt", 1252},
  };
  for (const Case& c : cases) {
    SetLocaleEnv(nullptr, nullptr, c.lang);
    platform::UserLocale locale = platform::CurrentLocale();
    EXPECT_EQ(locale.name, c.name) << c.lang;
    EXPECT_EQ(locale.language, c.language) << c.lang;
    EXPECT_EQ(locale.shortDatePattern, c.date) << c.lang;
    EXPECT_EQ(locale.timePattern, c.time) << c.lang;
    EXPECT_EQ(locale.ansiCodePage, c.codePage) << c.lang;
  }
  // CurrentLocale takes LC_ALL first, then LC_TIME, then LANG.
  SetLocaleEnv("de_DE.UTF-8", "fr_FR", "en_GB");  // LC_ALL wins
  EXPECT_EQ(platform::CurrentLocale().language, "DEU");
  SetLocaleEnv(nullptr, "fr_FR", "en_GB");  // then LC_TIME
  EXPECT_EQ(platform::CurrentLocale().language, "FRA");
  SetLocaleEnv(nullptr, nullptr, nullptr);
}

// LC_MESSAGES is set with setenv because SetLocaleEnv leaves it alone. It is removed before the
// last check, so with everything unset the result is the default "ENU".
TEST(LocaleTest, MessagesFollowLcAllThenLcMessagesThenLang) {
  SetLocaleEnv(nullptr, "fr_FR", "de_DE.UTF-8");  // LC_TIME says nothing of messages
  EXPECT_EQ(platform::MessagesLocale().language, "DEU");
  setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
  EXPECT_EQ(platform::MessagesLocale().language, "ENG");
  SetLocaleEnv("fr_FR", nullptr, "de_DE");
  EXPECT_EQ(platform::MessagesLocale().language, "FRA");
  unsetenv("LC_MESSAGES");
  SetLocaleEnv(nullptr, nullptr, nullptr);
  EXPECT_EQ(platform::MessagesLocale().language, "ENU");
}

// Quoted text passes through literally, and "tt" adds AM or PM with hour 0 shown as 12. Removing
// seconds drops ":ss" wherever "tt" sits in the picture.
TEST(LocaleTest, FormatsWindowsPictures) {
  EXPECT_EQ(platform::FormatDate("M/d/yyyy", 2006, 12, 4), "12/4/2006");
  EXPECT_EQ(platform::FormatDate("dd.MM.yyyy", 2006, 2, 4), "04.02.2006");
  EXPECT_EQ(platform::FormatDate("dd/MM/yy", 2009, 2, 4), "04/02/09");
  EXPECT_EQ(platform::FormatDate("dddd, MMMM d, yyyy", 2006, 12, 24), "Sunday, December 24, 2006");
  EXPECT_EQ(platform::FormatDate("ddd MMM", 2024, 2, 29), "Thu Feb");
  EXPECT_EQ(platform::FormatDate("d 'of' MMMM", 2006, 3, 1), "1 of March");
  EXPECT_EQ(platform::FormatTime("h:mm:ss tt", 0, 5, 9), "12:05:09 AM");
  EXPECT_EQ(platform::FormatTime("h:mm:ss tt", 13, 5, 9), "1:05:09 PM");
  EXPECT_EQ(platform::FormatTime("HH:mm:ss", 9, 0, 0), "09:00:00");
  EXPECT_EQ(platform::FormatTime("H:mm", 9, 30, 0), "9:30");
  EXPECT_EQ(platform::TimePatternWithoutSeconds("h:mm:ss tt"), "h:mm tt");
  EXPECT_EQ(platform::TimePatternWithoutSeconds("HH:mm:ss"), "HH:mm");
  EXPECT_EQ(platform::TimePatternWithoutSeconds("tt h:mm:ss"), "tt h:mm");
}

}  // namespace
