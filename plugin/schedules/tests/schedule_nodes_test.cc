// The schedules node and its pattern children inside the host with the plug-in loaded,
// against a QorvServer: what the children show of the record, and the schedule sheet
// opened by the properties command storing what a second connection then reads.
#include "plugin/schedules/schedule_nodes.h"

#include <gtest/gtest.h>

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/host/property_sheet.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "plugin/testsupport/sample_server.h"

namespace plugin_test {
namespace {

using namespace qorvdlgs::config_ids;

// Covers both ends of the week, a middle day and one index past each end, where no flag at all may
// be set.
TEST(WeeklyDayFlags, ExactlyTheIndexedDayAndNoneOutsideTheWeek) {
  struct Case { int index; std::array<int, 7> flags; };
  const Case cases[] = {{0, {1, 0, 0, 0, 0, 0, 0}}, {3, {0, 0, 0, 1, 0, 0, 0}},
                        {6, {0, 0, 0, 0, 0, 0, 1}}, {7, {0, 0, 0, 0, 0, 0, 0}},
                        {-1, {0, 0, 0, 0, 0, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(WeeklyDayFlags(c.index), c.flags) << c.index;
}

class ScheduleNodesTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    // Loads the "Laptops" configuration from the sample server; its schedules record is the one
    // the node and the sheet work on.
    laptops_ = std::make_unique<SFCUserConfiguration>(server->GetConid(), "Laptops");
    ASSERT_EQ(laptops_->Refresh(), 1) << SFCObject::GetLastError();
    configEnv_ = std::make_unique<CUserConfigurationEnv>(env.get(), laptops_.get());
    auto node = std::make_unique<CSSchedulingTI>();
    node->Attach(laptops_->GetSchedules(), configEnv_.get());
    node->SetOwner(context.get());
    // Added under the host's root and named "Schedules", so paths such as "Schedules/Weekly" reach
    // its children.
    node_ = static_cast<CSSchedulingTI*>(host.Root()->AddChild(std::move(node)));
    node_->Initialize(host.Root(), "Schedules");
  }

  // The label and value lines of the pattern child `name`, "label=value" each.
  std::vector<std::string> PageLines(const std::string& name) {
    // The label texts come from the plug-in's resources, so its resource stack is pushed while the
    // page is built.
    OstrelResourceStack resources(host.Root()->GetResourceHandle());
    auto* child = dynamic_cast<CSchedulePatternTI*>(host.Node("Schedules/" + name));
    EXPECT_NE(child, nullptr) << name;
    if (child == nullptr) return {};
    htmlViewInfo* page = nullptr;
    child->GetHtmlViewInfo(page, COstrelTreeListItem::kNodePage);
    EXPECT_NE(page->page.find("leaf.htm"), std::string::npos);
    std::vector<std::string> lines;
    for (size_t i = 0; i < page->lines.size(); ++i) {
      const std::string& line = page->lines[i];
      // Each line starting with "label" is paired with the line after it, each cut after its first
      // '=', giving one "label=value" entry per pair.
      if (line.rfind("label", 0) == 0 && i + 1 < page->lines.size()) {
        lines.push_back(line.substr(line.find('=') + 1) + "=" +
                        page->lines[i + 1].substr(page->lines[i + 1].find('=') + 1));
      }
    }
    return lines;
  }

  std::unique_ptr<SFCUserConfiguration> laptops_;
  std::unique_ptr<CUserConfigurationEnv> configEnv_;
  CSSchedulingTI* node_ = nullptr;
};

TEST_F(ScheduleNodesTest, ChildrenShowThePatternsAndTheWeeklyDayAsOneFlag) {
  SFCSchedules* record = laptops_->GetSchedules();
  // Day index 3 is the fourth of the seven days, which the resources name Wednesday.
  ASSERT_EQ(record->SetConfigWeeklySchedule(3, 22, 15), 1);
  EXPECT_EQ(host.ListColumn("Schedules"),
            (std::vector<std::string>{"Hourly", "Daily", "Weekly", "Monthly"}));
  EXPECT_EQ(PageLines("Weekly"),
            (std::vector<std::string>{"Sunday=No", "Monday=No", "Tuesday=No", "Wednesday=Yes",
                                      "Thursday=No", "Friday=No", "Saturday=No", "Time=22:15"}));
  // Writes the stored weekly day directly, without the setter; the page must still list all seven
  // days, each as No, and the time.
  record->values()[20] = 7;  // a day index beyond the week
  std::vector<std::string> lines = PageLines("Weekly");
  ASSERT_EQ(lines.size(), 8u);
  // Compares from the '=' on, so only the value is checked, whatever the day name.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[i].substr(lines[i].find('=')), "=No") << lines[i];
  ASSERT_EQ(record->SetConfigMonthlySchedule(12, 3, 5), 1);
  EXPECT_EQ(PageLines("Monthly"), (std::vector<std::string>{"Day of the month=12", "Time=03:05"}));
}

TEST_F(ScheduleNodesTest, PropertiesEditsTheRecordAndTheServerHasItAfterOk) {
  // A stored monthly day of 0, which the sheet is expected to show as 1.
  laptops_->GetSchedules()->values()[23] = 0;  // monthly day 0
  // Queued before the command runs, the handler acts as the user once the sheet opens: it checks
  // the month day, types the time on page 4 and the weekday on page 3, then presses OK.
  host.Frontend().Expect([](OstrelWindow& window) {
    auto& sheet = static_cast<COstrelPropertySheet&>(window);
    sheet.UserSelectPage(4);
    EXPECT_EQ(sheet.Page(4)->GetText(kCtlMonthDay), "1");
    sheet.Page(4)->UserSetText(kCtlTime, "04:30");
    sheet.UserSelectPage(3);
    sheet.Page(3)->UserSetText(kCtlWeekDay, "3");
    sheet.UserButton(IDOK);
  });
  EXPECT_EQ(host.Run("Schedules", kCmdProperties), 1);
  // Every expected window was answered, so the sheet did open.
  EXPECT_EQ(host.Frontend().Unanswered(), 0);

  // A second connection reads the stored configuration through the client stub.
  SFCServer* reader = Connect(server_, "localhost");
  ASSERT_NE(reader, nullptr);
  SFCUserConfiguration seen(reader->GetConid(), "Laptops");
  ASSERT_EQ(seen.Refresh(), 1) << SFCObject::GetLastError();
  int day, hour, minute;
  seen.GetSchedules()->GetConfigMonthlySchedule(day, hour, minute);
  // Month day 1 as the sheet showed it, and 04:30 as typed.
  EXPECT_EQ(std::vector<int>({day, hour, minute}), std::vector<int>({1, 4, 30}));
  seen.GetSchedules()->GetConfigWeeklySchedule(day, hour, minute);
  EXPECT_EQ(day, 3);
  // The node's page, drawn from the local record, shows the new weekday as well.
  EXPECT_EQ(PageLines("Weekly")[3], "Wednesday=Yes");
}

}  // namespace
}  // namespace plugin_test
