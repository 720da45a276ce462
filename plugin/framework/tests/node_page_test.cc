// The node page, its fragments, navigation lines and splash pages: pure functions.
#include "plugin/framework/node_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "peers/console/host/host_services.h"
#include "tests/support/temp_prefix.h"

namespace {

using Lines = std::vector<std::string>;

TEST(NodePage, CaptionLongerThanFiftyIsCutAndImageLineFollowsTheFile) {
  std::string fifty(50, 'c');
  struct Case { std::string caption, image; Lines expected; };
  const Case kCases[] = {
      {fifty, "", {"NodeCaption=" + fifty, "NodeImage=", "NodeComment=text"}},
      {fifty + "d", "node.gif",
       {"NodeCaption=" + fifty + "...",
        "NodeImage=<img border=0 alt=\"\" src=\"graphics\\node.gif\" width=102 height=84>", "NodeComment=text"}},
      // A name from a server is text, never markup; the comment is the node's own markup.
      {"<img src=x onerror=alert(1)>", "", {"NodeCaption=&lt;img src=x onerror=alert(1)&gt;",
                                            "NodeImage=", "NodeComment=text"}},
  };
  for (const Case& c : kCases) {
    // kList selects frame.htm under the html folder of the given prefix. The caption is escaped,
    // but the comment argument "text" passes through as written.
    htmlViewInfo page = NodePage("/opt/p", COstrelTreeListItem::kList, c.caption, c.image, "text");
    EXPECT_EQ(page.page, "/opt/p/html/frame.htm");
    EXPECT_EQ(page.lines, c.expected) << c.caption;
  }
}

// Report mode switches to framehdr.htm and puts a greeting line before the caption, image and
// comment lines. The comment "<b>x</b>" stays markup.
TEST(NodePage, ReportModeUsesTheHeaderFrameAndGreetsFirst) {
  htmlViewInfo page = NodePage("/opt/p", COstrelTreeListItem::kReport, "SRV1", "", "<b>x</b>");
  EXPECT_EQ(page.page, "/opt/p/html/framehdr.htm");
  EXPECT_EQ(page.lines, (Lines{"Hello! I'm your Pelloric", "NodeCaption=SRV1", "NodeImage=",
                               "NodeComment=<b>x</b>"}));
}

// Pairs become label and value lines, numbered from 1 in the order given. Values are HTML-escaped,
// so "a & b" becomes "a &amp; b".
TEST(NodePage, LeafLinesNumberFromOneAndEscapeTheServersTexts) {
  EXPECT_EQ(LeafLines({{"Name", "<b>x</b>"}, {"Comment", "a & b"}}),
            (Lines{"label1=Name", "value1=&lt;b&gt;x&lt;/b&gt;", "label2=Comment", "value2=a &amp; b"}));
}

// Each caption becomes an id with its spaces removed, and a path that ends at the server's
// segment. The last line points to ".../Servers".
TEST(NavigationLines, ServerPathEndsBeforeTheFirstFixedChild) {
  Lines captions = {"My Organization", "All Configurations", "All Backup Sets", "Monitoring",
                    "Server Configuration"};
  Lines expected = {"idMyOrganization.navPath=.../Servers/SRV1/My Organization",
                    "idAllConfigurations.navPath=.../Servers/SRV1/All Configurations",
                    "idAllBackupSets.navPath=.../Servers/SRV1/All Backup Sets",
                    "idMonitoring.navPath=.../Servers/SRV1/Monitoring",
                    "idServerConfiguration.navPath=.../Servers/SRV1/Server Configuration",
                    "idPelloricServer.navPath=.../Servers"};
  // All three paths (under a fixed child, under a nested folder, and the server itself) give the
  // same lines, because the path is cut before the first fixed child.
  EXPECT_EQ(NavigationLines("Servers/SRV1/Monitoring/Message Log", captions), expected);
  EXPECT_EQ(NavigationLines("Servers/SRV1/My Organization/Sales/Monitoring", captions), expected);
  EXPECT_EQ(NavigationLines("Servers/SRV1", captions), expected);
}

// An enabled link is a clickable span that calls ItemCommand with the command number and changes
// colour on hover. A disabled link is gray and has no handler.
TEST(PageFragments, LinksAndCheckBoxes) {
  EXPECT_EQ(CommandLink("Add", 35024, "Add a server", true),
            "<span style='cursor:hand;color:blue;text-decoration:underline' title='Add' "
            "onclick='window.external.ItemCommand(35024)' "
            "onmouseover=\"javascript:this.style.color='midnightblue'\" "
            "onmouseout=\"javascript:this.style.color='blue'\">Add a server</span>");
  EXPECT_EQ(CommandLink("Add", 35024, "Add a server", false),
            "<span style='color:gray;text-decoration:underline' title='Add'>Add a server</span>");
  // A tip with an apostrophe or a server's name stays inside its attribute.
  EXPECT_NE(CommandLink("the user's <b>", 1, "x", true).find("title='the user&#39;s &lt;b&gt;'"),
            std::string::npos);
  EXPECT_NE(CommandLink("the user's", 1, "x", false).find("title='the user&#39;s'"), std::string::npos);
  EXPECT_NE(NavigationLink("Go", "Servers/SRV1", "SRV1").find(
                "onclick='window.external.NavigateTo(\"Servers/SRV1\")'"),
            std::string::npos);
  // True adds CHECKED; false leaves a space before the closing '>'.
  EXPECT_EQ(CheckBoxLink(7, "tip", true, "Show"),
            "<SPAN onclick='window.external.ItemCommand(7)' title='tip'><INPUT type=checkbox CHECKED>Show</span>");
  EXPECT_EQ(CheckBoxLink(7, "tip", false, "Show"),
            "<SPAN onclick='window.external.ItemCommand(7)' title='tip'><INPUT type=checkbox >Show</span>");
  // All five characters that matter in HTML text and attributes are replaced.
  EXPECT_EQ(OstrelHtmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&#39;");
}

TEST(SplashPage, EveryDomainMarkerIsReplacedAndLinesEndInCrLf) {
  qorv::testing::TempPrefix prefix("splash");
  std::filesystem::path folder = prefix.path();
  std::filesystem::create_directories(folder / "html" / "splash");
  // The template mixes a CR LF line and a bare LF line; the written page ends both in CR LF.
  std::ofstream(folder / "template.htm") << "<p>$DOMAIN$ and $DOMAIN$</p>\r\nend\n";
  // The domain "S<1>" is escaped in both replacements. The page is written to html/splash/hrwx.htm
  // under the folder, and its path is returned.
  std::string page = WriteSplashPage(folder.string(), (folder / "template.htm").string(), "S<1>");
  ASSERT_EQ(page, (folder / "html/splash/hrwx.htm").string());
  std::ifstream in(page, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "<p>S&lt;1&gt; and S&lt;1&gt;</p>\r\nend\r\n");
  // A template that does not exist gives an empty path.
  EXPECT_EQ(WriteSplashPage(folder.string(), (folder / "missing.htm").string(), "x"), "");
}

}  // namespace
