// The server node's report workers against a QorvServer.
#include "plugin/server/report_jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "peers/console/objectmodel/sfc_server.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file through its stream buffer; a path that cannot be opened gives an empty
// string rather than an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Options whose date range ends before it starts: the server refuses them.
SFCReportOptions BackwardDates() {
  SFCReportOptions options;
  // The start date is the last day of the year and the end date the first day of that same year,
  // written day,month,year.
  options.dateRange = 3;
  options.startDate = "31,12,2026";
  options.endDate = "1,1,2026";
  return options;
}

// Every kind of the server node's menu is built by the server for the whole server.
TEST(ReportKinds, EveryKindIsServed) {
  qorv::testing::TempPrefix prefix{"report_kinds"};
  ASSERT_TRUE(prefix.ok());
  qorv_test::ServerProcess server;
  std::string error;
  ASSERT_TRUE(server.Start((prefix.path() / "data").string(), {}, error)) << error;
  SFCServer connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port())) << SFCObject::GetLastError();
  ASSERT_TRUE(connection.Login("admin", "secret") && connection.Startup())
      << SFCObject::GetLastError();
  SFCOrganization* root = connection.GetMyOrganization();
  ASSERT_NE(root, nullptr);
  // The loop steps through the integer values from kOrganization to kAnalyzer inclusive, so it
  // covers every kind only while those enumerators are contiguous; each kind is asked for with
  // empty options and must return 1.
  for (int kind = static_cast<int>(ReportKind::kOrganization);
       kind <= static_cast<int>(ReportKind::kAnalyzer); ++kind) {
    EXPECT_EQ(DoServerReport(*root, static_cast<ReportKind>(kind), {}), 1)
        << kind << ": " << SFCObject::GetLastError();
  }
}

// Each test gets its own prefix, a fresh server on its data folder and an admin logon, plus a user
// named "frank" whose name can be counted in the reports.
class ReportJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    ASSERT_TRUE(server_.Start((prefix_.path() / "data").string(), {}, error)) << error;
    ASSERT_TRUE(connection_.Connect("127.0.0.1", server_.port())) << SFCObject::GetLastError();
    ASSERT_TRUE(connection_.Login("admin", "secret") && connection_.Startup())
        << SFCObject::GetLastError();
    root_ = connection_.GetMyOrganization();
    ASSERT_NE(root_, nullptr);
    auto* user = new SFCUser(connection_.GetConid(), "frank", 1);
    user->SetPassword("pw");
    // The test deletes the user itself only when Add fails; after a successful Add it keeps no
    // hold on it.
    if (!root_->Add(user)) {
      delete user;
      FAIL() << SFCObject::GetLastError();
    }
  }

  qorv::testing::TempPrefix prefix_{"report_jobs"};
  qorv_test::ServerProcess server_;
  SFCServer connection_;
  SFCOrganization* root_ = nullptr;
};

TEST_F(ReportJobsTest, EveryWorkerKeepsItsOwnResultAndTheGoodOnesAreJoined) {
  // Three workers run together; the middle one is meant to fail, so the test can check that a
  // failure stays in its own job and does not spoil the others.
  std::vector<ServerReportJob> jobs(3);
  jobs[0].kind = ReportKind::kOrganization;
  jobs[1].kind = ReportKind::kHardware;
  jobs[1].options = BackwardDates();  // a request the server refuses
  jobs[2].kind = ReportKind::kConfiguration;
  RunReportJobs(*root_, jobs);

  ASSERT_TRUE(jobs[0].ok) << jobs[0].error;
  EXPECT_FALSE(jobs[1].ok);
  EXPECT_NE(jobs[1].error.find("date range"), std::string::npos) << jobs[1].error;
  EXPECT_TRUE(jobs[1].xmlFile.empty());
  ASSERT_TRUE(jobs[2].ok) << jobs[2].error;
  // Each successful worker writes its own report file.
  EXPECT_NE(jobs[0].xmlFile, jobs[2].xmlFile);
  // The organization report alone lists "frank" exactly once, which gives the baseline for the
  // count after the join.
  EXPECT_EQ(Count(ReadAll(jobs[0].xmlFile), "frank"), 1u);

  std::string error;
  // The combined report is written into the first successful job's file, and the failed job in
  // between is skipped.
  std::string joined = JoinReportFiles(jobs, error);
  ASSERT_EQ(joined, jobs[0].xmlFile) << error;
  std::string text = ReadAll(joined);
  // The second file's stylesheet line is not carried over, so the joined document keeps a single
  // one.
  EXPECT_EQ(Count(text, "<?xml-stylesheet"), 1u);
  // The configuration report's row of frank joined the organization report's, and
  // its own file is gone.
  EXPECT_EQ(Count(text, "frank"), 2u) << text;
  EXPECT_FALSE(fs::exists(jobs[2].xmlFile));
}

TEST_F(ReportJobsTest, NothingToJoinWhenEveryReportFailed) {
  std::vector<ServerReportJob> jobs(1);
  jobs[0].kind = ReportKind::kAnalyzer;
  jobs[0].options = BackwardDates();
  RunReportJobs(*root_, jobs);
  EXPECT_FALSE(jobs[0].ok);
  std::string error;
  // When no job succeeded there is nothing to join: the result is an empty path and the error
  // stays empty, since the reports' own failures are already held in each job.
  EXPECT_EQ(JoinReportFiles(jobs, error), "");
  EXPECT_EQ(error, "");
}

TEST_F(ReportJobsTest, TheOptionsReachTheServer) {
  std::vector<ServerReportJob> jobs(1);
  jobs[0].kind = ReportKind::kOrganization;
  jobs[0].options.dateRange = 3;
  // Day 13 cannot be read as a month, and the end date comes before the start date, so a refusal
  // that names the date range shows that these fields were read on the server.
  jobs[0].options.startDate = "13,12,2026";
  jobs[0].options.endDate = "01,12,2026";  // reversed: the server refuses it
  RunReportJobs(*root_, jobs);
  EXPECT_FALSE(jobs[0].ok);
  EXPECT_NE(jobs[0].error.find("date range"), std::string::npos) << jobs[0].error;
}

}  // namespace
