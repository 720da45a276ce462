/*
 * Turns a report XML file into HTML by running the XSLT stylesheet that its xml-stylesheet
 * processing instruction names. OstrelRenderReport parses the report without network access and
 * reads the href from that instruction. It resolves the href to a local file beside the report,
 * compiles the stylesheet and applies it with security prefs that forbid writing files and any
 * network access. A Messages object lives through the whole run and collects what libxml2 and
 * libxslt report, so the first message can be added to each error sentence. OstrelReportErrorPage
 * wraps such a sentence in a small HTML page.
 */
#include "peers/console/host/report_html.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "peers/console/host/host_services.h"
#include "platform/paths.h"

namespace {

// Deleters let unique_ptr free the libxml2 and libxslt objects on every early return in
// OstrelRenderReport.
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct StylesheetFree {
  void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
struct ContextFree {
  void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The error callback given to both libraries: it formats one piece of text and appends it to the
// std::string passed as context, and vsnprintf cuts a piece at 1023 characters.
void Collect(void* messages, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  static_cast<std::string*>(messages)->append(buffer);
}

// Gathers what libxml2 and libxslt report while it lives, instead of standard error.
class Messages {
 public:
  // Both handlers are process-wide, so a second Messages alive at the same time would take them
  // over, and either destructor would reset them for both.
  Messages() {
    xmlSetGenericErrorFunc(&text_, Collect);
    xsltSetGenericErrorFunc(&text_, Collect);
  }
  ~Messages() {
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xsltSetGenericErrorFunc(nullptr, nullptr);
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // The first message, to follow a sentence of ours: "" when there is none. libxslt
  // says where first ("runtime error: file F line 1 element document") and why on the
  // next line, so that line comes too.
  std::string First() const {
    size_t end = text_.find('\n');
    std::string line = text_.substr(0, end);
    if (line.empty()) return "";
    bool located = line == "error" || line.find(" error: file ") != std::string::npos;
    if (located && end != std::string::npos) {
      // When no second newline follows, find returns npos, the count wraps to a huge value, and
      // substr takes the rest of the text.
      line += ": " + text_.substr(end + 1, text_.find('\n', end + 1) - end - 1);
    }
    return ": " + line;
  }

 private:
  std::string text_;
};

// No stylesheet writes files, makes folders or touches the network; it may read local
// files (its imports). Also the default, which covers imports while compiling.
xsltSecurityPrefs* Prefs() {
  // Built once. The same object becomes the library default, so imports are checked while
  // xsltParseStylesheetFile compiles, and it is also set on each transform context. Reading local
  // files stays allowed.
  static xsltSecurityPrefs* prefs = [] {
    xsltSecurityPrefs* made = xsltNewSecurityPrefs();
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK}) {
      xsltSetSecurityPrefs(made, option, xsltSecurityForbid);
    }
    xsltSetDefaultSecurityPrefs(made);
    return made;
  }();
  return prefs;
}

std::string DecodeAttribute(const std::string& text) {
  // Processing-instruction content is raw text, so the parser leaves the five predefined entities
  // undecoded. Example: "a&amp;b.xsl" becomes "a&b.xsl", "&amp;lt;" becomes "&lt;" (one pass
  // only), and "&#38;" is kept as written.
  static const struct { const char* entity; char c; } kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool decoded = false;
    for (const auto& e : kEntities) {
      size_t length = std::strlen(e.entity);
      if (text.compare(i, length, e.entity) == 0) {
        out += e.c;
        i += length;
        decoded = true;
        break;
      }
    }
    if (!decoded) out += text[i++];
  }
  return out;
}

// The href of the document's <?xml-stylesheet?> instruction; "" when there is none.
std::string StylesheetHref(xmlDoc* doc) {
  // Only top-level nodes are searched, and the first xml-stylesheet instruction with a quoted href
  // wins, e.g. content type="text/xsl" href="r.xsl" gives "r.xsl".
  for (xmlNode* node = doc->children; node; node = node->next) {
    if (node->type != XML_PI_NODE || std::strcmp(reinterpret_cast<const char*>(node->name), "xml-stylesheet") != 0 ||
        !node->content) {
      continue;
    }
    std::string data = reinterpret_cast<const char*>(node->content);
    // Each "href" is tried in turn. Spaces and '=' may follow it, and then a quote must come, or
    // the search moves on; an unclosed quote also moves on.
    for (size_t at = data.find("href"); at != std::string::npos; at = data.find("href", at + 4)) {
      size_t quote = data.find_first_not_of(" \t\r\n=", at + 4);
      if (quote == std::string::npos || (data[quote] != '"' && data[quote] != '\'')) continue;
      size_t end = data.find(data[quote], quote + 1);
      if (end != std::string::npos) return DecodeAttribute(data.substr(quote + 1, end - quote - 1));
    }
  }
  return "";
}

bool IsAbsolute(const std::string& path) {
  // Absolute means a drive path such as "C:\r" or "C:/r", or one that starts with '/'. Callers
  // pass a non-empty path, since empty hrefs are refused first.
  bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
               path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive || path.front() == '/';
}

// The local file of `href`, seen from the report at `xmlPath`; "" with `error` set
// when it is not a local file.
std::string StylesheetFile(const std::string& xmlPath, std::string href, std::string& error) {
  if (href.rfind("file://", 0) == 0) {
    href.erase(0, 7);
    if (href.rfind("localhost/", 0) == 0) href.erase(0, 9);
  }
  // Refused: an empty href, any other scheme, "//host" forms and "\\host" share paths.
  if (href.empty() || href.find("://") != std::string::npos || href.rfind("//", 0) == 0 ||
      href.rfind("\\\\", 0) == 0) {
    error = "The report's stylesheet \"" + href + "\" is not a local file.";
    return "";
  }
  // A relative href is joined to the report's folder before it is turned into a local path.
  return platform::LocalPath(IsAbsolute(href) ? href : platform::DirName(xmlPath) + "/" + href);
}

}  // namespace

bool OstrelRenderReport(const std::string& xmlPath, std::string& html, std::string& error) {
  // Installs the default prefs before the stylesheet is compiled, so its imports are covered too.
  Prefs();
  Messages messages;
  // No XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities stay references and nothing
  // outside the report (a DTD, an external entity) is read.
  Doc report(xmlReadFile(xmlPath.c_str(), nullptr, XML_PARSE_NONET));
  if (!report) {
    error = "The report is not a well-formed XML file" + messages.First();
    return false;
  }
  std::string href = StylesheetHref(report.get());
  if (href.empty()) {
    error = "The report names no stylesheet.";
    return false;
  }
  std::string file = StylesheetFile(xmlPath, href, error);
  if (file.empty()) return false;
  // Checked here so a missing file gets its own sentence instead of a parser message.
  if (!platform::PathExists(file)) {
    error = "The report's stylesheet \"" + file + "\" cannot be found.";
    return false;
  }
  std::unique_ptr<xsltStylesheet, StylesheetFree> style(
      xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(file.c_str())));
  if (!style) {
    error = "The report's stylesheet \"" + file + "\" cannot be used" + messages.First();
    return false;
  }
  std::unique_ptr<xsltTransformContext, ContextFree> context(
      xsltNewTransformContext(style.get(), report.get()));
  // A nonzero return from setting the prefs on this context counts as failure.
  if (!context || xsltSetCtxtSecurityPrefs(Prefs(), context.get()) != 0) {
    error = "The report cannot be transformed.";
    return false;
  }
  Doc result(xsltApplyStylesheetUser(style.get(), report.get(), nullptr, nullptr, nullptr,
                                     context.get()));
  // Both the returned document and the context state are checked, so a transform that stopped on
  // an error is refused.
  if (!result || context->state != XSLT_STATE_OK) {
    error = "The report cannot be transformed with \"" + file + "\"" + messages.First();
    return false;
  }
  xmlChar* text = nullptr;
  int length = 0;
  // Serialises as the stylesheet's xsl:output says. The text may be null for an empty result,
  // which is why the assignment below guards it.
  if (xsltSaveResultToString(&text, &length, result.get(), style.get()) != 0) {
    error = "The report cannot be transformed.";
    return false;
  }
  html.assign(text ? reinterpret_cast<const char*>(text) : "", text ? length : 0);
  xmlFree(text);
  return true;
}

// Both texts go through OstrelHtmlEscape, so markup characters in a path or a library message show
// as text.
std::string OstrelReportErrorPage(const std::string& file, const std::string& error) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>The report cannot be "
         "shown</title><style>body{font-family:sans-serif;margin:2em;color:#333}"
         "h1{font-size:1.3em;color:#a33}</style></head><body><h1>The report cannot be shown</h1>"
         "<p>" + OstrelHtmlEscape(error) + "</p><p>Report: " + OstrelHtmlEscape(file) + "</p></body></html>\n";
}
