// XML report files, line oriented so that the clients' merge can read them: a header
// with the server's name on a "<server>" line, the column list between "<cols>" and
// "</cols>" with one `<col NAME="..." TYPE="..."/>` per line, the records between
// "<recs>" and "</recs>", each "<rec>" followed by one "<val>" line per column.
#pragma once

#include <string>
#include <vector>

namespace qorv::server {

struct ReportColumn {
  std::string name;
  std::string type;  // "string", "number" or "date"
};

struct ReportDocument {
  std::string title;
  std::string type;     // the report type, also the stylesheet's name
  std::string server;   // this server's name
  std::string created;  // local date and time
  std::vector<ReportColumn> columns;
  std::vector<std::vector<std::string>> records;  // one value per column
};

// The file's text. Texts from the store are written as UTF-8 (bytes that are not
// UTF-8 are taken as code page 1252), escaped, and kept on one line each of at most
// a few hundred characters, so that no value line can be taken for a structural one.
std::string RenderReport(const ReportDocument& document);

// `text` escaped for XML content and attributes, on one line.
std::string XmlEscape(const std::string& text);

}  // namespace qorv::server
