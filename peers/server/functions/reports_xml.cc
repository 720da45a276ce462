#include "peers/server/functions/reports_xml.h"

#include "platform/codepage.h"

namespace qorv::server {
namespace {

// Values longer than this are cut: the clients read report lines of at most 1023
// characters, and escaping may make a value up to six times longer.
constexpr size_t kMaxValue = 160;

bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string AsUtf8(const std::string& text) {
  if (IsUtf8(text)) return text;
  std::string out;
  if (platform::ConvertCodePage(text, 1252, 65001, out)) return out;
  out.clear();
  for (unsigned char c : text) {  // Latin-1 as a last resort
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Cuts at a character boundary of UTF-8 text.
std::string Cut(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) >> 6) == 2) --end;
  return text.substr(0, end);
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) break;  // not allowed in XML 1.0
        // The clients rewrite any line holding "stylesheet" and "href"; a value that
        // happens to hold both must not be taken for the stylesheet reference.
        if (c == 'f' && i >= 3 && text.compare(i - 3, 3, "hre") == 0) {
          out += "&#102;";
          break;
        }
        out += c;
    }
  }
  return out;
}

std::string RenderReport(const ReportDocument& d) {
  auto text = [](const std::string& value) { return XmlEscape(Cut(AsUtf8(value), kMaxValue)); };
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<?xml-stylesheet type=\"text/xsl\" href=\"" + text(d.type) + ".xsl\"?>\n";
  out += "<report>\n";
  out += "  <title>" + text(d.title) + "</title>\n";
  out += "  <type>" + text(d.type) + "</type>\n";
  out += "  <created>" + text(d.created) + "</created>\n";
  out += "  <server>" + text(d.server) + "</server>\n";
  out += "  <cols>\n";
  for (const ReportColumn& column : d.columns) {
    out += "    <col NAME=\"" + text(column.name) + "\" TYPE=\"" + text(column.type) + "\"/>\n";
  }
  out += "  </cols>\n";
  out += "  <recs>\n";
  for (const auto& record : d.records) {
    out += "    <rec>\n";
    for (size_t i = 0; i < d.columns.size(); ++i) {
      out += "      <val>" + (i < record.size() ? text(record[i]) : std::string()) + "</val>\n";
    }
    out += "    </rec>\n";
  }
  out += "  </recs>\n";
  out += "</report>\n";
  return out;
}

}  // namespace qorv::server
