// The throttling window text and the protocol switches of the registry.
#include "plugin/clientprefs/throttling_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "peers/console/host/resources.h"
#include "platform/registry.h"
#include "plugin/serverconfig/protocol_switches.h"
#include "tests/support/temp_prefix.h"

namespace {

TEST(ThrottlingWindowText, DaysWorkingWeekEveryDayAndNoWindow) {
  std::string error;
  // The day names and texts come from the resources, so the fragment is loaded and pushed on the
  // stack for the whole test.
  std::unique_ptr<OstrelResources> resources = OstrelResources::Load(RESOURCE_FRAGMENT, error);
  ASSERT_TRUE(resources) << error;
  OstrelResourceStack stack(resources.get());
  struct Case {
    int flags[8];
    const char* pattern;
    const char* text;
  };
  // Flags 0 to 6 are Sunday to Saturday and 7 turns the window on; the Sunday-to-Thursday case has
  // five days but Sunday set, so the days are listed, each after a space.
  const Case kCases[] = {
      {{0, 1, 1, 1, 1, 1, 0, 1}, "HH:mm:ss", "Working week 08:00 - 17:30"},
      {{0, 1, 1, 1, 1, 1, 0, 1}, "h:mm:ss tt", "Working week 08:00 AM - 05:30 PM"},
      {{1, 1, 1, 1, 1, 1, 1, 1}, "H:mm:ss", "Every day 08:00 - 17:30"},
      {{1, 1, 1, 1, 1, 0, 0, 1}, "HH:mm:ss", " Sunday Monday Tuesday Wednesday Thursday 08:00 - 17:30"},
      {{0, 1, 0, 1, 0, 0, 0, 1}, "HH:mm:ss", " Monday Wednesday 08:00 - 17:30"},
      {{0, 1, 1, 1, 1, 1, 0, 0}, "HH:mm:ss", "No throttling window is set"},
  };
  for (const Case& c : kCases) {
    // 8 * 60 is 08:00 and 17 * 60 + 30 is 17:30.
    EXPECT_EQ(ThrottlingWindowText(c.flags, 8 * 60, 17 * 60 + 30, c.pattern), c.text) << c.text;
  }
  EXPECT_EQ(WindowTime(0, "h:mm tt"), "12:00 AM");
  EXPECT_EQ(WindowTime(12 * 60 + 5, "h:mm tt"), "12:05 PM");
  // 1440 minutes keeps hour 24, as the end of a day may be written.
  EXPECT_EQ(WindowTime(24 * 60, "HH:mm"), "24:00");
}

TEST(ProtocolSwitches, OnlyYesInAnyCaseSwitchesOn) {
  qorv::testing::TempPrefix prefix("switches");
  ASSERT_TRUE(prefix.ok());
  ProtocolSwitches none = ReadProtocolSwitches();
  EXPECT_FALSE(none.modem);
  EXPECT_FALSE(none.folder);
  const char* key = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Configuration\\";
  struct Case {
    const char* value;
    bool on;
  };
  // Only "yes" in any letter case switches on; longer words that start with it, and the empty
  // value, do not.
  const Case kCases[] = {{"Yes", true}, {"yES", true}, {"No", false}, {"Yesterday", false},
                         {"", false},   {"Yes please", false}};
  for (const Case& c : kCases) {
    ASSERT_EQ(platform::RegSetString(platform::RegRoot::kCurrentUser, key, "Modem", c.value), 0);
    EXPECT_EQ(ReadProtocolSwitches().modem, c.on) << c.value;
    EXPECT_FALSE(ReadProtocolSwitches().folder);
  }
}

}  // namespace
