// Report fetch with the stylesheet rewrite, and the merge of two reports (xmlcat).
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "serverstub/report_files.h"
#include "serverstub/stub_state.h"
#include "serverstub/tests/stub_fixture.h"

namespace serverstub_test {
namespace {

using ReportTest = StubTest;

// Stylesheet instruction whose href the stub redirects to the Reports folder beside the library.
const char kStylesheet[] = "<?xml-stylesheet type=\"text/xsl\" href=\"org.xsl\"?>";

// The folder is joined with Reports and the original file name using the folder's own separator
// style. & is written as &amp; because the result sits inside an XML attribute.
TEST_F(ReportTest, StylesheetPointsIntoReportsBesideTheLibrary) {
  EXPECT_EQ(serverstub::PointStylesheetAt(kStylesheet, "C:\\Tools&Co"),
            "<?xml-stylesheet type=\"text/xsl\" href=\"C:\\Tools&amp;Co\\Reports\\org.xsl\"?>");
  EXPECT_EQ(serverstub::PointStylesheetAt(kStylesheet, "/opt/qorv/lib"),
            "<?xml-stylesheet type=\"text/xsl\" href=\"/opt/qorv/lib/Reports/org.xsl\"?>");
}

TEST_F(ReportTest, RewriteConvertsOnlyTheStylesheetLineToUtf8) {
  // "Bj\xF6rn" is ANSI (code page 1252); only the rewritten line is converted.
  const std::string report =
      std::string("<?xml version=\"1.0\"?>\n") + kStylesheet + "\n<report>Bj\xF6rn</report>\n";
  WriteWhole(temp() / "in.xml", report);
  // The é in the folder argument is what comes out as two UTF-8 bytes. The other lines keep their
  // bytes unchanged.
  ASSERT_TRUE(serverstub::RewriteStylesheet((temp() / "in.xml").string(),
                                            (temp() / "out.xml").string(), "C:\\Caf\xE9"));
  EXPECT_EQ(ReadWhole(temp() / "out.xml"),
            "<?xml version=\"1.0\"?>\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"C:\\Caf\xC3\xA9\\Reports\\org.xsl\"?>\n"
            "<report>Bj\xF6rn</report>\n");
}

// nqsReport sends the user list as a count followed by each name and a separator, reading names up
// to the null entry. The server replies with the report's server path. That file is fetched under
// a temporary name, rewritten to point at the local stylesheet, and left at path as an .xml file
// in the temp folder, with the fetched copy removed.
TEST_F(ReportTest, ReportJoinsNamesFetchesAndRewrites) {
  const std::string report =
      std::string("<?xml version=\"1.0\"?>\n") + kStylesheet + "\n<report><recs></recs></report>\n";
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~C:\\Server\\Reports\\r1.xml");
  ServeFile(peer, report);
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char* users[] = {const_cast<char*>("alice"), const_cast<char*>("bob"), nullptr};
  char path[260] = "";
  ASSERT_EQ(nqsReport(cd, "UserReport", "Users", users, 1, 0, 0, 0, 3, 1, 2, 2009, 31, 12, 2009, 77,
                      path),
            1)
      << nqsGetLastError();
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1],
            "nqsReport~~UserReport~~Users~~1~~0~~0~~0~~3~~1~~2~~2009~~31~~12~~2009~~0~~2~~alice~~"
            "bob~~");
  EXPECT_EQ(peer.frames()[2], "nqrSendFileToClient~~C:\\Server\\Reports\\r1.xml~~tmp");
  // LocalPath turns the returned path into one the test can open.
  std::string local = platform::LocalPath(path);
  EXPECT_EQ(std::filesystem::path(local).parent_path(), std::filesystem::path(temp()));
  EXPECT_EQ(std::filesystem::path(local).extension(), ".xml");
  EXPECT_EQ(ReadWhole(local),
            "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"" +
                serverstub::LibraryFolder() +
                "/Reports/org.xsl\"?>\n<report><recs></recs></report>\n");
  EXPECT_FALSE(std::filesystem::exists(temp() / "tmp.xml"));
}

// An empty list sends a count of 0 and no names. The refusal text becomes the last error, and a
// null path is accepted because nothing is fetched.
TEST_F(ReportTest, EmptyUserListAndRefusal) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~No such report");
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char* users[] = {nullptr};
  EXPECT_EQ(nqsReport(cd, "T", "N", users, 0, 9, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
  EXPECT_STREQ(nqsGetLastError(), "No such report");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames()[1], "nqsReport~~T~~N~~0~~9~~0~~0~~9~~0~~0~~0~~0~~0~~0~~0~~0~~");
}

// A report with `server` in its header (none when empty) and one record per value.
std::string Report(const std::string& server, const std::vector<std::string>& values,
                   const std::string& trailer) {
  std::string text = "<?xml version=\"1.0\"?>\n<report>\n";
  if (!server.empty()) text += "  <server>" + server + "</server>\n";
  text += "  <cols>\n    <col NAME=\"USER\" TYPE=\"string\"/>\n  </cols>\n  <recs>\n";
  for (const std::string& v : values) {
    text += "    <rec>\n      <val>" + v + "</val>\n    </rec>\n";
  }
  text += "  </recs>\n" + trailer;
  return text;
}

// With server names, the merge drops the server headers and adds a leading QORVSERVER column.
// Every record gets its own report's server as the first value. The second file's records follow
// the first's, its trailer replaces the first's, and the temporary merge file is gone afterwards.
TEST_F(ReportTest, MergeWithServerNamesAddsTheServerColumn) {
  WriteWhole(temp() / "a.xml", Report("SRV1", {"alice"}, "</report>\n"));
  WriteWhole(temp() / "b.xml", Report("SRV2", {"bob", "carol"}, "<!-- b -->\n</report>\n"));
  ASSERT_EQ(xmlcat((temp() / "a.xml").c_str(), (temp() / "b.xml").c_str()), 1);
  EXPECT_EQ(ReadWhole(temp() / "a.xml"),
            "<?xml version=\"1.0\"?>\n<report>\n"
            "  <cols>\n"
            "    <col NAME=\"QORVSERVER\" TYPE=\"string\"/>\n"
            "    <col NAME=\"USER\" TYPE=\"string\"/>\n  </cols>\n  <recs>\n"
            "    <rec>\n      <val>SRV1</val>\n      <val>alice</val>\n    </rec>\n"
            "    <rec>\n      <val>SRV2</val>\n      <val>bob</val>\n    </rec>\n"
            "    <rec>\n      <val>SRV2</val>\n      <val>carol</val>\n    </rec>\n"
            "  </recs>\n<!-- b -->\n</report>\n");
  EXPECT_FALSE(std::filesystem::exists(temp() / "tmp.xml"));
}

// Without server names no column is added. Each appended record still gets a leading empty value,
// while the target's own records are untouched.
TEST_F(ReportTest, MergeWithoutServerNames) {
  WriteWhole(temp() / "a.xml", Report("", {"alice"}, "</report>\n"));
  WriteWhole(temp() / "b.xml", Report("", {"bob"}, "</report>\n"));
  ASSERT_EQ(xmlcat((temp() / "a.xml").c_str(), (temp() / "b.xml").c_str()), 1);
  EXPECT_EQ(ReadWhole(temp() / "a.xml"),
            "<?xml version=\"1.0\"?>\n<report>\n"
            "  <cols>\n    <col NAME=\"USER\" TYPE=\"string\"/>\n  </cols>\n  <recs>\n"
            "    <rec>\n      <val>alice</val>\n    </rec>\n"
            "    <rec>\n      <val></val>\n      <val>bob</val>\n    </rec>\n"
            "  </recs>\n</report>\n");
}

// A missing source returns 0 and leaves the target unchanged byte for byte. A missing target also
// returns 0.
TEST_F(ReportTest, MergeFailuresLeaveTheTargetAlone) {
  const std::string target = Report("SRV1", {"alice"}, "</report>\n");
  WriteWhole(temp() / "a.xml", target);
  EXPECT_EQ(xmlcat((temp() / "a.xml").c_str(), (temp() / "missing.xml").c_str()), 0);
  EXPECT_EQ(ReadWhole(temp() / "a.xml"), target);
  EXPECT_EQ(xmlcat((temp() / "missing.xml").c_str(), (temp() / "a.xml").c_str()), 0);
}

// Drive-letter paths are resolved under the fixture's drive_c folder, as in the deployment test.
TEST_F(ReportTest, MergeAcceptsWindowsStylePaths) {
  WriteWhole(folder() / "drive_c" / "r" / "a.xml", Report("", {"alice"}, "</report>\n"));
  WriteWhole(folder() / "drive_c" / "r" / "b.xml", Report("", {"bob"}, "</report>\n"));
  ASSERT_EQ(xmlcat("C:\\r\\a.xml", "C:\\r\\b.xml"), 1);
  EXPECT_NE(ReadWhole(folder() / "drive_c" / "r" / "a.xml").find("bob"), std::string::npos);
}

}  // namespace
}  // namespace serverstub_test
