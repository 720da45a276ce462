// Reports: generated on the server, fetched as the server stub fetches them (the
// answered name from the folder "tmp"), and laid out line by line as the report merge
// reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"
#include "platform/paths.h"
#include "transport/nqrpc.h"

namespace qorv::server::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps any carriage return at the end of a line, so the patterns in CheckLayout,
// anchored with $, only match lines ended by a bare newline.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The server name from the header, the column names in file order, and each record's values in the
// same order as the columns.
struct Parsed {
  std::string server;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> records;
};

// Checks the layout the merge relies on and returns what it found.
Parsed CheckLayout(const std::vector<std::string>& lines) {
  Parsed parsed;
  // Each col, val and server element must stand alone on its line, with only leading whitespace. A
  // value may hold no '<', so markup in the data has to arrive escaped.
  const std::regex col(R"re(^\s*<col NAME="([^"]*)" TYPE="(string|number|date)"/>$)re");
  const std::regex val(R"re(^\s*<val>([^<]*)</val>$)re");
  const std::regex server(R"re(^\s*<server>([^<]*)</server>$)re");
  // Walks the file once: header up to <cols>, one col line each up to </cols>, anything up to
  // <recs>, then rec blocks up to </recs>. A file that never reaches </recs> fails the check at
  // the end.
  enum { kHeader, kCols, kBetween, kRecs, kDone } state = kHeader;
  int stylesheets = 0;
  std::vector<std::string>* record = nullptr;
  for (const std::string& line : lines) {
    // Every line, header included, must stay under 1024 characters.
    EXPECT_LT(line.size(), 1024u) << line;
    // Counts lines naming both a stylesheet and an href; exactly one is required.
    if (line.find("stylesheet") != std::string::npos && line.find("href") != std::string::npos) {
      ++stylesheets;
    }
    std::smatch m;
    switch (state) {
      case kHeader:
        if (std::regex_match(line, m, server)) parsed.server = m[1];
        if (line.find("<cols>") != std::string::npos) state = kCols;
        break;
      case kCols:
        if (line.find("</cols>") != std::string::npos) {
          state = kBetween;
        } else {
          EXPECT_TRUE(std::regex_match(line, m, col)) << line;
          parsed.columns.push_back(m[1]);
        }
        break;
      case kBetween:
        if (line.find("<recs>") != std::string::npos) state = kRecs;
        break;
      case kRecs:
        if (line.find("</recs>") != std::string::npos) {
          state = kDone;
        } else if (line.find("<rec>") != std::string::npos) {
          parsed.records.emplace_back();
          record = &parsed.records.back();
        } else if (line.find("</rec>") != std::string::npos) {
          // Each record needs one value per column. A </rec> with no open record counts as zero
          // values.
          EXPECT_EQ(record ? record->size() : 0, parsed.columns.size());
          record = nullptr;
        } else {
          EXPECT_TRUE(std::regex_match(line, m, val)) << line;
          if (record) record->push_back(m[1]);
        }
        break;
      case kDone:
        // Nothing after </recs> may open another record.
        EXPECT_EQ(line.find("<rec"), std::string::npos) << line;
        break;
    }
  }
  EXPECT_EQ(state, kDone);
  EXPECT_EQ(stylesheets, 1);
  return parsed;
}

// Two logged-in connections to the same server: client_ makes the raw calls, and cd_, a transport
// handle, fetches the generated file the way the stub does.
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
    cd_ = nqrConnect("127.0.0.1", server_.port());
    ASSERT_NE(cd_, nullptr);
    ASSERT_NE(nqrLogin(cd_, "admin", "secret"), 0);
  }
  void TearDown() override {
    // cd_ stays null when nqrConnect failed in SetUp, so only a live handle is disconnected.
    if (cd_) nqrDisconnect(cd_);
  }
  void AddUser(const std::string& name, const std::string& organization) {
    ASSERT_EQ(client_.AddUser(name, organization), "1");
  }
  // Runs a report as the stub does; "" with the reason in `error` when it failed.
  std::string Report(const std::string& fields, std::string& error) {
    // A good reply is exactly "1" plus one field, the report's file name on the server. Anything
    // else hands back the second field, or "?", as the error.
    std::vector<std::string> reply = Fields(client_.Call("nqsReport", fields));
    if (reply[0] != "1" || reply.size() != 2) {
      error = reply.size() > 1 ? reply[1] : "?";
      return "";
    }
    char path[1024] = {};
    // The fetched copy goes into the parent of the data folder, and path receives its full local
    // name.
    std::string local = server_.data_dir() + "/..";
    if (!nqrGetFileFromServer(cd_, reply[1].c_str(), "tmp", "report.xml", local.c_str(), path)) {
      error = nqrGetLastErrorC(cd_);
      return "";
    }
    return platform::LocalPath(path);  // the transport joins folder and name with "\\"
  }
  TestServer server_;
  TestClient client_;
  ConnectDescr* cd_ = nullptr;
};

TEST_F(ReportsTest, OrganizationReportOfTheWholeServerHasTheMergeLayout) {
  ASSERT_EQ(client_.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  AddUser("alice", "Sales");
  // The markup characters in this name must come back as &lt;, &gt; and &amp;, or the val line
  // would break the pattern.
  AddUser("b<rec>&ob", "My Organization");
  std::string error;
  // "__$&$§!__" (the section sign in the console's code page) is the whole server.
  std::string path = Report(
      "Organization~~All users~~1~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~__$&$\xA7!__~~", error);
  ASSERT_FALSE(path.empty()) << error;
  Parsed parsed = CheckLayout(Lines(path));
  EXPECT_EQ(parsed.server, platform::ComputerName());
  ASSERT_EQ(parsed.columns.front(), "USER");
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(parsed.records[0][0], "b&lt;rec&gt;&amp;ob");
  EXPECT_EQ(parsed.records[0][1], "My Organization");
  EXPECT_EQ(parsed.records[1][0], "alice");
  EXPECT_EQ(parsed.records[1][1], "Sales");
}

TEST_F(ReportsTest, NodeListSelectsUsersAndOrganizations) {
  ASSERT_EQ(client_.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
  ASSERT_EQ(client_.Call("nqsAddNewOrganization", "East~~Sales"), "1");
  AddUser("alice", "East");
  AddUser("bob", "My Organization");
  AddUser("carol", "My Organization");
  std::string error;
  std::string path =
      Report("Configuration~~Two~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~2~~Sales~~carol~~", error);
  ASSERT_FALSE(path.empty()) << error;
  Parsed parsed = CheckLayout(Lines(path));
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(parsed.records[0][1], "alice");
  EXPECT_EQ(parsed.records[1][1], "carol");
}

TEST_F(ReportsTest, ChangedFilesHonourTheSizeRange) {
  AddUser("alice", "My Organization");
  // A 4-byte file in a subfolder and a 3 MB file in the user's root. The 2 MB lower bound below
  // lets only big.bin through.
  fs::create_directories(server_.data_dir() + "/Users/alice/docs");
  std::ofstream(server_.data_dir() + "/Users/alice/docs/small.txt") << "tiny";
  {
    std::ofstream big(server_.data_dir() + "/Users/alice/big.bin", std::ios::binary);
    big << std::string(3 * 1024 * 1024, 'x');
  }
  std::string error;
  // Detailed, files of at least 2 MB, changed at any time.
  std::string path =
      Report("ChangedFiles~~Big~~1~~1~~2~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~alice~~", error);
  ASSERT_FALSE(path.empty()) << error;
  Parsed parsed = CheckLayout(Lines(path));
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0][1], "big.bin");
  // Summary over every file.
  path = Report("ChangedFiles~~All~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~alice~~", error);
  ASSERT_FALSE(path.empty()) << error;
  parsed = CheckLayout(Lines(path));
  ASSERT_EQ(parsed.records.size(), 1u);
  // The summary is one record whose second value counts both files.
  EXPECT_EQ(parsed.records[0][1], "2");
}

// The kinds built from configurations, asset tracking, migrated files and the data
// growth settings keep the layout the merge reads, in both detail levels, whatever a
// user's name or file names hold.
TEST_F(ReportsTest, FurtherKindsHaveTheMergeLayoutInBothDetailLevels) {
  AddUser("a<rec>&lice", "My Organization");
  // The user's folder name has '<' and '>' turned into '_'. The same tree is written under
  // Migrated so the migrated-files kind has rows too.
  std::string folder = server_.data_dir() + "/Users/a_rec_&lice";
  for (const std::string& root : {folder, server_.data_dir() + "/Migrated/Users/a_rec_&lice"}) {
    fs::create_directories(root + "/x<val>");
    std::ofstream(root + "/x<val>/notes.t<x>t") << "text";
    std::ofstream(root + "/plain") << "more";
  }
  std::string error;
  // Five kinds times two detail levels gives ten reports, each fetched and checked on its own.
  for (const char* type : {"Applications", "Hardware", "MigratedFiles", "DataGrowthJobs",
                           "Analyzer"}) {
    for (const char* detail : {"0", "1"}) {
      std::string path = Report(std::string(type) + "~~t~~" + detail +
                                    "~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~a<rec>&lice~~",
                                error);
      ASSERT_FALSE(path.empty()) << type << ": " << error;
      SCOPED_TRACE(std::string(type) + " detail " + detail);
      Parsed parsed = CheckLayout(Lines(path));
      EXPECT_FALSE(parsed.columns.empty());
      // The user's configuration lists no application; every other kind has rows.
      EXPECT_EQ(parsed.records.empty(), std::string(type) == "Applications");
    }
  }
}

TEST_F(ReportsTest, BadRequestsAreRefused) {
  AddUser("alice", "My Organization");
  const char* cases[] = {
      "Nonsense~~x~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~alice~~",       // unknown type
      "Organization~~x~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~nobody~~",  // unknown node
      "Organization~~x~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~2~~alice~~",   // count too big
      "Organization~~x~~0~~9~~0~~0~~0~~0~~0~~0~~0~~0~~0~~0~~1~~alice~~",   // size range
      "Organization~~x~~0~~0~~0~~0~~3~~31~~2~~2009~~1~~1~~2009~~0~~1~~alice~~",
      "Organization~~x~~0~~0",
  };
  for (const char* fields : cases) {
    // Each bad request must be refused in the reply itself, with "0~~" and no file name to fetch.
    // The last case is cut short after four fields.
    std::string reply = client_.Call("nqsReport", fields);
    EXPECT_TRUE(reply.starts_with("0~~")) << fields << ": " << reply;
  }
}

}  // namespace
}  // namespace qorv::server::testing
