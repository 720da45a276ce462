/*
 * Checks OstrelRenderReport, which turns a report XML file into HTML using the stylesheet named by
 * its xml-stylesheet instruction, and also checks OstrelReportErrorPage. Each test writes its
 * report into its own temporary folder, and relative stylesheet names resolve against that folder.
 * A loopback listener is opened for each test and polled at the end: no stylesheet, import,
 * document() call or entity may connect to it. Every refusal must leave the page empty and give an
 * error that begins with a fixed sentence. The marker text written into local files must never
 * appear in the output.
 */
#include "peers/console/host/report_html.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_prefix.h"

namespace {

// A report as the server writes it, naming `href` as its stylesheet; `doctype` goes
// before the root and `value` into the first cell.
std::string Report(const std::string& href, const std::string& value = "alpha",
                   const std::string& doctype = "") {
  // Without an href the processing instruction is left out entirely. The doctype goes between it
  // and the root element, which is where a document type declaration must stand.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         (href.empty() ? "" : "<?xml-stylesheet type=\"text/xsl\" href=\"" + href + "\"?>\n") +
         doctype +
         "<report><title>Activities</title><type>activity</type><created>2026-12-13 08:00</created>"
         "<server>SERVER1</server><cols><col NAME=\"User\" TYPE=\"string\"/>"
         "<col NAME=\"Files\" TYPE=\"number\"/></cols><recs>"
         "<rec><val>" + value + "</val><val>12</val></rec>"
         "<rec><val>beta</val><val>7</val></rec></recs></report>\n";
}

// A marker written into local files. If it appears in any rendered page, outside content was read.
constexpr const char* kSecret = "TOP-SECRET-4711";

// A loopback listener that counts whether anyone connected: the renderer must not.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0 in the zeroed address, so the kernel picks a free port; getsockname
    // then reads back which one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd_, 4) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      // port_ stays 0 if any step fails, and SetUp asserts against that.
      port_ = ntohs(address.sin_port);
    }
  }
  ~Listener() { close(fd_); }
  std::string Url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }
  bool Contacted() const {
    // The zero timeout makes this a snapshot. A pending connection in the backlog makes the socket
    // readable, and since nothing is ever accepted, one contact keeps it readable until close.
    pollfd waiting{fd_, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
  }
  int port_ = 0;

 private:
  int fd_ = -1;
};

class ReportHtml : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    ASSERT_NE(listener_.port_, 0);
    // QORV_SOURCE_DIR must be set so the object model's real report stylesheets can be used.
    const char* source = std::getenv("QORV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    kinds_ = std::string(source) + "/peers/console/objectmodel/reports";
    // secret.dtd declares an entity named leak that holds the marker; the doctype cases refer to
    // it.
    Write("secret.txt", kSecret);
    Write("secret.dtd", std::string("<!ENTITY leak \"") + kSecret + "\">");
  }

  std::string Path(const std::string& name) { return (prefix_.path() / name).string(); }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, before any render
    // reads the file.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // Renders `report` written as report.xml; the error text when it fails.
  bool Render(const std::string& report, std::string& html, std::string& error) {
    Write("report.xml", report);
    return OstrelRenderReport(Path("report.xml"), html, error);
  }

  qorv::testing::TempPrefix prefix_{"ostrel_report"};
  Listener listener_;
  std::string kinds_;  // the object model's stylesheets, one per report kind
};

TEST_F(ReportHtml, KindStylesheetRendersTheTable) {
  std::string html, error;
  // The value is escaped XML, so its parsed text is <b>x&y</b>. The checks below want it escaped
  // again in the HTML and no literal <b> tag.
  ASSERT_TRUE(Render(Report(kinds_ + "/activity.xsl", "&lt;b&gt;x&amp;y&lt;/b&gt;"), html, error))
      << error;
  EXPECT_NE(html.find("<h1>Activity report</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th>Files</th>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"number\">12</td>"), std::string::npos);
  // A value from the server stays text.
  EXPECT_NE(html.find("&lt;b&gt;x&amp;y&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // The row count comes from the report's two rec elements.
  EXPECT_NE(html.find("2 rows"), std::string::npos);
}

TEST_F(ReportHtml, RelativeAndFileUrlStylesheetsAreFoundFromTheReport) {
  std::ifstream kind(kinds_ + "/report.xsl");
  Write("report.xsl", std::string(std::istreambuf_iterator<char>(kind), {}));
  for (const std::string& href : {std::string("report.xsl"), "file://" + Path("report.xsl")}) {
    std::string html, error;
    EXPECT_TRUE(Render(Report(href), html, error)) << href << ": " << error;
    EXPECT_NE(html.find("<td>alpha</td>"), std::string::npos) << href;
  }
}

TEST_F(ReportHtml, RefusalsSayWhy) {
  Write("broken.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">");
  Write("plain.xsl", "<html><body>not a stylesheet</body></html>");
  // This stylesheet imports from the listener's URL; its expected error below says it cannot be
  // used.
  Write("imports.xsl",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:import href=\"" + listener_.Url("kind.xsl") + "\"/></xsl:stylesheet>");
  // In version 1.1, xsl:document would write written.html. The last check of the test confirms
  // that the file never appears.
  Write("writes.xsl",
        "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:document href=\"" + Path("written.html") +
        "\"><p>x</p></xsl:document></xsl:template></xsl:stylesheet>");
  // document() with an http URL must fail at transform time without reaching the listener.
  Write("fetches.xsl",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('" +
        listener_.Url("data.xml") + "')\"/></p></xsl:template></xsl:stylesheet>");
  struct Case {
    std::string report;
    std::string error;
  };
  // Each expected error is only a prefix: where it ends in ": ", the rest is the processor's own
  // message. Relative names appear in the errors resolved against the report's folder.
  const Case kCases[] = {
      {Report(""), "The report names no stylesheet."},
      {Report("missing.xsl"), "The report's stylesheet \"" + Path("missing.xsl") + "\" cannot be found."},
      {Report("broken.xsl"), "The report's stylesheet \"" + Path("broken.xsl") + "\" cannot be used: "},
      {Report("plain.xsl"), "The report's stylesheet \"" + Path("plain.xsl") + "\" cannot be used: "},
      {Report("imports.xsl"), "The report's stylesheet \"" + Path("imports.xsl") + "\" cannot be used: "},
      {Report(listener_.Url("kind.xsl")), "The report's stylesheet \"" + listener_.Url("kind.xsl") + "\" is not a local file."},
      {Report("//host/share/kind.xsl"), "The report's stylesheet \"//host/share/kind.xsl\" is not a local file."},
      {Report("writes.xsl"), "The report cannot be transformed with \"" + Path("writes.xsl") + "\": "},
      {Report("fetches.xsl"), "The report cannot be transformed with \"" + Path("fetches.xsl") + "\": "},
      {"<report><title>cut off", "The report is not a well-formed XML file: "},
  };
  for (const Case& c : kCases) {
    std::string html, error;
    EXPECT_FALSE(Render(c.report, html, error)) << c.error;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    EXPECT_EQ(html, "");
  }
  // Checked once after all cases, so a connection from any one of them fails the test.
  EXPECT_FALSE(listener_.Contacted());
  EXPECT_FALSE(std::ifstream(Path("written.html")).good());
}

// Entities and DTDs of a report are never fetched: a report naming a file or a URL
// outside shows without what they hold.
TEST_F(ReportHtml, ReportCannotReadOutsideFiles) {
  // Four ways of pulling in outside content: an external entity by file URL, one by http URL, a
  // parameter entity loading secret.dtd, and an external DTD subset. The report's first cell
  // refers to both &x; and &leak;.
  const std::string kDoctypes[] = {
      "<!DOCTYPE report [<!ENTITY x SYSTEM \"file://" + Path("secret.txt") + "\">]>",
      "<!DOCTYPE report [<!ENTITY x SYSTEM \"" + listener_.Url("secret.txt") + "\">]>",
      "<!DOCTYPE report [<!ENTITY % p SYSTEM \"" + Path("secret.dtd") + "\"> %p;]>",
      "<!DOCTYPE report SYSTEM \"" + Path("secret.dtd") + "\">",
  };
  for (const std::string& doctype : kDoctypes) {
    std::string html, error;
    bool rendered = Render(Report(kinds_ + "/activity.xsl", "&x;&leak;", doctype), html, error);
    EXPECT_EQ(html.find(kSecret), std::string::npos) << doctype;
    // Rendering may fail on the unresolved entities. Only when it succeeds must the rest of the
    // table still be there.
    if (rendered) {
      EXPECT_NE(html.find("<td>beta</td>"), std::string::npos) << doctype;
    }
  }
  EXPECT_FALSE(listener_.Contacted());
}

TEST_F(ReportHtml, ErrorPageEscapesItsTexts) {
  // Both the file name and the message must come out escaped, quotes included.
  std::string page = OstrelReportErrorPage("<r>.xml", "bad \"<x>\" & more");
  EXPECT_NE(page.find("<h1>The report cannot be shown</h1>"), std::string::npos);
  EXPECT_NE(page.find("bad &quot;&lt;x&gt;&quot; &amp; more"), std::string::npos);
  EXPECT_NE(page.find("&lt;r&gt;.xml"), std::string::npos);
}

}  // namespace
