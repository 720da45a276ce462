/*
 * Builds the text lines and HTML fragments that node pages are made of. NodePage picks the frame
 * template and writes the caption, image and comment lines, and LeafLines numbers label and value
 * rows. NavigationLines derives the tutorial's navigation paths from a node's tree path, and the
 * link helpers wrap markup in spans that call window.external. WriteSplashPage copies a template
 * to the splash page with the domain put in.
 */
#include "plugin/framework/node_page.h"

#include <fstream>

#include "peers/console/host/host_services.h"
#include "plugin/framework/plugin_base.h"

htmlViewInfo NodePage(const std::string& installFolder, int viewMode, const std::string& caption,
                      const std::string& image, const std::string& comment) {
  htmlViewInfo page;
  std::string shown = caption;
  // The cut counts bytes: a 60-character caption becomes its first 50 plus "...", 53 in all, while
  // a caption of exactly 50 stays whole.
  if (shown.size() > kPageCaptionLimit) shown = shown.substr(0, kPageCaptionLimit) + "...";
  if (viewMode != COstrelTreeListItem::kReport) {
    page.page = installFolder + "/html/frame.htm";
  } else {
    page.page = installFolder + "/html/framehdr.htm";
    page.lines.push_back("Hello! I'm your Pelloric");
  }
  page.lines.push_back("NodeCaption=" + OstrelHtmlEscape(shown));
  page.lines.push_back(image.empty() ? "NodeImage="
                                     : OstrelFormatString("NodeImage=<img border=0 alt=\"\" src=\"graphics\\%s\" "
                                                          "width=102 height=84>",
                                                          image.c_str()));
  page.lines.push_back("NodeComment=" + comment);
  return page;
}

std::vector<std::string> LeafLines(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Numbering starts at 1: two rows give label1, value1, label2, value2.
    lines.push_back(OstrelFormatString("label%zu=%s", i + 1, OstrelHtmlEscape(rows[i].first).c_str()));
    lines.push_back(OstrelFormatString("value%zu=%s", i + 1, OstrelHtmlEscape(rows[i].second).c_str()));
  }
  return lines;
}

namespace {
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    // When no slash is left, slash is npos and substr takes the rest. Empty segments are kept:
    // "a//b" gives a, an empty one, and b, and "" gives one empty segment, so the result always
    // has at least one element.
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}
}  // namespace

std::vector<std::string> NavigationLines(const std::string& path,
                                         const std::vector<std::string>& fixedCaptions) {
  std::vector<std::string> segments = Segments(path);
  std::string server = "...";
  for (const std::string& segment : segments) {
    bool fixed = false;
    // The match is exact and case-sensitive against each fixed caption.
    for (const std::string& caption : fixedCaptions) fixed = fixed || segment == caption;
    if (fixed) break;
    // For "Root/SRV1/Monitoring/Jobs" with Monitoring a fixed caption, server ends as
    // ".../Root/SRV1".
    server += "/" + segment;
  }
  static const char* const kIds[] = {"idMyOrganization", "idAllConfigurations", "idAllBackupSets",
                                     "idMonitoring", "idServerConfiguration"};
  std::vector<std::string> lines;
  // kIds and fixedCaptions pair up by position, so the captions must come in ServerChildCaptions'
  // order. Fewer than five captions give fewer lines, and any beyond five are ignored.
  for (size_t i = 0; i < 5 && i < fixedCaptions.size(); ++i) {
    lines.push_back(OstrelFormatString("%s.navPath=%s/%s", kIds[i], server.c_str(),
                                       fixedCaptions[i].c_str()));
  }
  // front() is valid because Segments always returns at least one element.
  lines.push_back(OstrelFormatString("idPelloricServer.navPath=%s/%s", "...", segments.front().c_str()));
  return lines;
}

std::vector<std::string> ServerChildCaptions() {
  return {PluginString(kIdsMyOrganization), PluginString(kIdsAllConfigurations),
          PluginString(kIdsAllBackupSets), PluginString(kIdsMonitoring),
          PluginString(kIdsServerConfiguration)};
}

std::string CommandLink(const std::string& tip, int command, const std::string& text, bool enabled) {
  // The tip sits in a quoted attribute: "the user's data" would end it at the apostrophe.
  const std::string title = OstrelHtmlEscape(tip);
  if (!enabled) {
    // The disabled form has no onclick, so clicking it runs nothing.
    return OstrelFormatString("<span style='color:gray;text-decoration:underline' title='%s'>%s</span>",
                              title.c_str(), text.c_str());
  }
  return OstrelFormatString(
      "<span style='cursor:hand;color:blue;text-decoration:underline' title='%s' "
      "onclick='window.external.ItemCommand(%d)' "
      "onmouseover=\"javascript:this.style.color='midnightblue'\" "
      "onmouseout=\"javascript:this.style.color='blue'\">%s</span>",
      title.c_str(), command, text.c_str());
}

std::string NavigationLink(const std::string& tip, const std::string& path, const std::string& text) {
  return OstrelFormatString(
      "<span style='cursor:hand;color:blue;text-decoration:underline' title='%s' "
      "onclick='window.external.NavigateTo(\"%s\")' "
      "onmouseover=\"javascript:this.style.color='midnightblue'\" "
      "onmouseout=\"javascript:this.style.color='blue'\">%s</span>",
      tip.c_str(), path.c_str(), text.c_str());
}

std::string CheckBoxLink(int command, const std::string& tip, bool checked, const std::string& text) {
  return OstrelFormatString(
      "<SPAN onclick='window.external.ItemCommand(%d)' title='%s'><INPUT type=checkbox %s>%s</span>",
      command, tip.c_str(), checked ? "CHECKED" : "", text.c_str());
}

// Only the value 1 counts as on; 0, 2 or -1 all give the off text.
std::string FlagText(int value) { return PluginString(value == 1 ? kIdsFlagOn : kIdsFlagOff); }

std::string WriteSplashPage(const std::string& installFolder, const std::string& templateFile,
                            const std::string& domain) {
  std::ifstream in(templateFile, std::ios::binary);
  if (!in) return "";
  std::string target = installFolder + "/html/splash/hrwx.htm";
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return "";
  const std::string kMarker = "$DOMAIN$";
  std::string safe = OstrelHtmlEscape(domain);
  for (std::string line; std::getline(in, line);) {
    // getline splits on LF only. Dropping a trailing CR makes LF and CR LF templates give the same
    // output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (size_t at = line.find(kMarker); at != std::string::npos;
         at = line.find(kMarker, at + safe.size())) {
      line.replace(at, kMarker.size(), safe);
    }
    out << line << "\r\n";
  }
  out.close();
  // close flushes the stream, so a write error shows in the stream state tested here.
  return out ? target : "";
}
