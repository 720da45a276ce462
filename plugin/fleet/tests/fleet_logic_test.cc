// The fleet page's figures and markup, and the search index, without a host or server.
#include <gtest/gtest.h>

#include <map>

#include "plugin/fleet/fleet_health.h"
#include "plugin/fleet/fleet_page.h"
#include "plugin/fleet/search_index.h"

namespace {

// The DOS date and time of local time `when`.
unsigned long DosTime(std::time_t when) {
  // Packs the DOS fields: year since 1980 in bits 25 and up, month at 21, day at 16, hour at 11,
  // minute at 5, and seconds halved in the low 5 bits.
  std::tm parts{};
  localtime_r(&when, &parts);
  return (static_cast<unsigned long>(parts.tm_year - 80) << 25) | (static_cast<unsigned long>(parts.tm_mon + 1) << 21) |
         (static_cast<unsigned long>(parts.tm_mday) << 16) | (static_cast<unsigned long>(parts.tm_hour) << 11) |
         (static_cast<unsigned long>(parts.tm_min) << 5) | static_cast<unsigned long>(parts.tm_sec / 2);
}

constexpr std::time_t kDay = 24 * 60 * 60;

// Each case checks the three thresholds the page counts; 0 counts as older than all of them.
TEST(FleetHealth, AgesOfLastBackups) {
  const std::time_t now = std::time(nullptr);
  struct Case {
    unsigned long lastBackup;
    bool older1, older7, older30;
  } cases[] = {
      {0, true, true, true},  // never backed up
      {DosTime(now - 3600), false, false, false},
      {DosTime(now - 2 * kDay), true, false, false},
      {DosTime(now - 8 * kDay), true, true, false},
      {DosTime(now - 40 * kDay), true, true, true},
      {0x00210000, true, true, true},  // month 1, day 1 of 1980 (valid but old)
  };
  for (const Case& c : cases) {
    FleetUser user{"u", {}, c.lastBackup};
    // A backup one hour old is newer than every threshold; one two days old passes only the 1-day
    // one.
    EXPECT_EQ(BackupOlderThan(user, 1, now), c.older1) << c.lastBackup;
    EXPECT_EQ(BackupOlderThan(user, 7, now), c.older7) << c.lastBackup;
    EXPECT_EQ(BackupOlderThan(user, 30, now), c.older30) << c.lastBackup;
  }
  // 0x001F0000 holds day 31 in bits 16 to 20 and 0 in the month bits above them.
  EXPECT_EQ(DosTimeToTime(0x001F0000), -1);  // month 0 is no date
}

TEST(FleetHealth, KeepsTheNewestWarningsAndErrorsNewestFirst) {
  // Six problems with levels alternating 1 and 2, whens "0" to "5", into room for three: only "5",
  // "4" and "3" stay, newest first.
  CNewestProblems newest(3);
  for (int i = 0; i < 6; ++i) newest.Add(FleetMessage{i % 2 == 0 ? 1 : 2, std::to_string(i), "", "m"});
  newest.Add(FleetMessage{0, "info", "", "passed over"});
  std::vector<FleetMessage> kept = newest.Newest();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].when, "5");
  EXPECT_EQ(kept[1].when, "4");
  EXPECT_EQ(kept[2].when, "3");

  // Fewer problems than the capacity are all kept, still newest first.
  CNewestProblems few(3);
  few.Add(FleetMessage{1, "a", "", ""});
  few.Add(FleetMessage{2, "b", "", ""});
  ASSERT_EQ(few.Newest().size(), 2u);
  EXPECT_EQ(few.Newest()[0].when, "b");
}

// Returns the test's texts for the known ids and "T" followed by the id for any other, so the page
// can still be built for any id.
std::string Text(int id) {
  static const std::map<int, std::string> texts = {{kIdsFleetFilterCaption, "Users of %s older than %s"}, {kIdsFleetOlder7, "7 days"},
                                                   {kIdsFleetUsedFree, "%s used, %s free"},
                                                   {kIdsFleetChecking, "checking"},
                                                   {kIdsFleetNoPassword, "no password"},
                                                   {kIdsFleetNever, "never"}};
  auto found = texts.find(id);
  return found != texts.end() ? found->second : "T" + std::to_string(id);
}

class FleetPage : public ::testing::Test {
 protected:
  // Three servers: one with figures, texts holding markup to check escaping, one that has not
  // answered and one that answered without being queried.
  FleetPage() {
    answered.name = "SRV<1>";
    answered.answered = answered.reachable = answered.queried = true;
    answered.version = "11.2";
    answered.diskUsed = "10 MB";
    answered.diskFree = "90 MB";
    // One user an hour old, one ten days old and one who never backed up.
    answered.users = {{"fresh", {"Sales"}, DosTime(now - 3600)},
                      {"<b>old</b>", {"Sales", "West"}, DosTime(now - 10 * kDay)},
                      {"never", {}, 0}};
    answered.messages = {{2, "12:00", "svc", "disk <full>"}};
    pending.name = "SRV2";
    locked.name = "SRV3";
    locked.answered = locked.reachable = true;
    // The third field of each row is the server node's tree path, the base of its links.
    rows = {{&answered, true, "Root/SRV<1>"}, {&pending, false, "Root/SRV2"}, {&locked, false, "Root/SRV3"}};
  }
  const std::time_t now = std::time(nullptr);
  FleetServerHealth answered, pending, locked;
  std::vector<FleetRow> rows;
  const FleetPaths paths{"My Organization", "Monitoring", "Server Configuration/Backup Drive"};
};

// The escaping checks rely on the row's name, a user's name and a message each holding '<' and
// '>'.
TEST_F(FleetPage, FiguresLinkToTheirNodesAndServerTextsAreEscaped) {
  std::string html = FleetSectionHtml(rows, paths, FleetFilter{}, now, Text);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("disk &lt;full&gt;"), std::string::npos);
  EXPECT_NE(html.find("NavigateTo(\"Root/SRV&lt;1&gt;/My Organization\")"), std::string::npos);
  EXPECT_NE(html.find("NavigateTo(\"Root/SRV&lt;1&gt;/Monitoring\")"), std::string::npos);
  EXPECT_NE(html.find(">10 MB used, 90 MB free<"), std::string::npos);
  // 3 users; 2 older than a day and than 7 days, 1 older than 30: each a filter link.
  EXPECT_NE(html.find(">3</a>"), std::string::npos);
  EXPECT_NE(html.find("ItemCommand(" + std::to_string(kCmdFleetFilterFirst + 0) + ");return false'>2<"),
            std::string::npos);
  EXPECT_NE(html.find("ItemCommand(" + std::to_string(kCmdFleetFilterFirst + 1) + ");return false'>2<"),
            std::string::npos);
  EXPECT_NE(html.find("ItemCommand(" + std::to_string(kCmdFleetFilterFirst + 2) + ");return false'>1<"),
            std::string::npos);
  EXPECT_NE(html.find(">checking<"), std::string::npos);     // SRV2 has not answered
  EXPECT_NE(html.find(">no password<"), std::string::npos);  // SRV3 answered without figures
}

TEST_F(FleetPage, TheFilterListsTheUsersBehindAFigure) {
  // FleetFilter{0, 1} is the first row with the 7-day figure: old and never are listed, fresh is
  // not.
  std::string html = FleetSectionHtml(rows, paths, FleetFilter{0, 1}, now, Text);
  EXPECT_NE(html.find("Users of SRV&lt;1&gt; older than 7 days"), std::string::npos);
  // A user's organizations are joined into the path below the root organization, in the order
  // held.
  EXPECT_NE(html.find("Root/SRV&lt;1&gt;/My Organization/Sales/West/&lt;b&gt;old&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("Root/SRV&lt;1&gt;/My Organization/never"), std::string::npos);
  EXPECT_NE(html.find(">never<"), std::string::npos);
  EXPECT_EQ(html.find("/fresh"), std::string::npos);
  // A filter on a row without figures shows no list.
  EXPECT_EQ(FleetSectionHtml(rows, paths, FleetFilter{2, 1}, now, Text).find("older than 7 days"), std::string::npos);
}

// Checks a double quote, a backslash and an apostrophe in a path: the quote becomes \&quot;, the
// backslash is doubled and the apostrophe becomes &#39;.
TEST(FleetPageLinks, PathsWithQuotesStayInsideTheirString) {
  std::string link = FleetNavigationLink("Root/a\"b\\c'd", "x", "tip");
  EXPECT_NE(link.find("NavigateTo(\"Root/a\\&quot;b\\\\c&#39;d\")"), std::string::npos) << link;
}

// Collects the names Find returns, in their order.
std::vector<std::string> Names(const CSearchIndex& index, const std::string& query, size_t limit = 10) {
  std::vector<const SearchEntry*> found;
  index.Find(query, limit, found);
  std::vector<std::string> names;
  for (const SearchEntry* entry : found) names.push_back(entry->name);
  return names;
}

TEST(SearchIndex, FindsByPartOfTheNameStartsFirstWithoutRegardToCase) {
  CSearchIndex index;
  for (const char* name : {"Maria", "amanda", "MARK", "Tamara", "Bob"}) index.Add({SearchKind::kUser, name, "", "p/" + std::string(name)});
  index.Add({SearchKind::kConfiguration, "Marketing", "", "c"});
  // MAR finds Maria, MARK and Marketing at the start of their names, ranked first in the order
  // added, then Tamara, which holds it inside; amanda does not hold it.
  EXPECT_EQ(Names(index, "MAR"), (std::vector<std::string>{"Maria", "MARK", "Marketing", "Tamara"}));
  // With limit 2 only names holding ar inside are found: Maria and MARK fill the limit, so Tamara
  // is dropped.
  EXPECT_EQ(Names(index, "ar", 2), (std::vector<std::string>{"Maria", "MARK"}));
  EXPECT_EQ(Names(index, "zz"), std::vector<std::string>{});
  EXPECT_EQ(Names(index, ""), std::vector<std::string>{});
  EXPECT_EQ(Names(index, "a\nb"), std::vector<std::string>{});
  // A match never runs over from one name into the next.
  EXPECT_EQ(Names(index, "kta"), std::vector<std::string>{});
}

// 301 entries: user0 to user299 as users and one organization also named user7.
TEST(SearchIndex, RemovedNamesAreNotFoundAndTheRestStays) {
  CSearchIndex index;
  for (int i = 0; i < 300; ++i) index.Add({SearchKind::kUser, "user" + std::to_string(i), "", ""});
  index.Add({SearchKind::kOrganization, "user7", "", ""});
  // The query's case does not matter, and only the user kind is taken out, so the organization
  // stays.
  EXPECT_EQ(index.Remove(SearchKind::kUser, "USER7"), 1u);
  // user70 to user79 match at their start, and so does the organization user7.
  EXPECT_EQ(Names(index, "user7", 100).size(), 11u);  // user70..79 and the organization
  // The 76th removal, user174, compacts the index; the last 25 removals blank names in the
  // compacted text.
  for (int i = 100; i < 200; ++i) index.Remove(SearchKind::kUser, "user" + std::to_string(i));  // rebuilds
  // 200 left: the 300 users, less the 101 removed, plus the organization.
  EXPECT_EQ(index.Size(), 300u - 101u + 1u);
  EXPECT_EQ(Names(index, "user1", 100), (std::vector<std::string>{"user1", "user10", "user11", "user12", "user13",
                                                                 "user14", "user15", "user16", "user17", "user18",
                                                                 "user19"}));
  // A name that matches nothing removes nothing and returns 0.
  EXPECT_EQ(index.Remove(SearchKind::kUser, "nobody"), 0u);
}

}  // namespace
