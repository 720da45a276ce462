/*
 * Rewrites a fetched report's stylesheet reference to point at the local "Reports" folder:
 * RewriteStylesheet copies the file line by line, passes each stylesheet line through
 * PointStylesheetAt and then ToUtf8, and MoveFileTo puts the scratch copy in place.
 */
#include "serverstub/report_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

namespace serverstub {
namespace {

constexpr size_t kConvertedMax = 2047;

std::string ToUtf8(const std::string& line, bool& ok) {
  std::wstring wide = platform::MultiByteToWide(line, LocalAnsiCodePage());
  // An empty result from non-empty input marks a failed conversion; the line then keeps its
  // original bytes with ok false, and the rewrite still writes it.
  if (wide.empty() && !line.empty()) {
    nqtTrace("nqServer:nqsReport: with this string %s (MultiByteToWideChar failed)", line.c_str());
    ok = false;
    return line;
  }
  std::string utf8 = platform::WideToMultiByte(wide, platform::kCodePageUtf8);
  // A UTF-8 result over 2047 bytes is rejected the same way.
  if ((utf8.empty() && !wide.empty()) || utf8.size() > kConvertedMax) {
    nqtTrace("nqServer:nqsReport: with this string %s (WideCharToMultiByte failed)", line.c_str());
    ok = false;
    return line;
  }
  ok = true;
  return utf8;
}

}  // namespace

bool IsStylesheetLine(const std::string& line) {
  return line.find("stylesheet") != std::string::npos && line.find("href") != std::string::npos;
}

std::string PointStylesheetAt(const std::string& line, const std::string& libraryFolder) {
  size_t href = line.find("href");
  if (href == std::string::npos) return line;
  // href plus six characters covers href and the opening =". Example: <?xml-stylesheet
  // href="a.xsl"?> with folder /lib becomes <?xml-stylesheet href="/lib/Reports/a.xsl"?>.
  size_t cut = std::min(line.size(), href + 6);
  std::string result = line.substr(0, cut);
  for (char c : libraryFolder) {
    if (c == '&') {
      // The folder lands inside an attribute value, where a bare "&" must be escaped.
      result += "&amp;";
    } else {
      result += c;
    }
  }
  // A Windows-style folder keeps backslashes; a local one gets slashes so that the
  // reference can be opened here.
  char separator = platform::SeparatorFor(libraryFolder);
  result += separator;
  result += "Reports";
  result += separator;
  result += line.substr(cut);
  return result;
}

bool RewriteStylesheet(const std::string& from, const std::string& to,
                       const std::string& libraryFolder) {
  std::ifstream in(platform::LocalPath(from), std::ios::binary);
  if (!in) {
    nqtTrace("nqServer:nqsReport: open %s for reading failed", from.c_str());
    return false;
  }
  std::ofstream out(platform::LocalPath(to), std::ios::binary | std::ios::trunc);
  if (!out) {
    nqtTrace("nqServer:nqsReport: open %s for writing failed", to.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // getline drops the newline and sets eof only when the last line had none, so the output ends
    // exactly like the input; in binary mode a "\r" stays in the line.
    bool hadNewline = !in.eof();
    if (IsStylesheetLine(line)) {
      nqtTrace("nqServer:nqsReport: in XML file replacing: %s", line.c_str());
      bool converted = false;
      line = ToUtf8(PointStylesheetAt(line, libraryFolder), converted);
      if (converted) nqtTrace("nqServer:nqsReport: with this (UTF8) string %s", line.c_str());
    }
    out << line;
    if (hadNewline) out << '\n';
  }
  // A failed write shows in the flush result.
  return static_cast<bool>(out.flush());
}

bool MoveFileTo(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  // Another file system: copy, then remove the source, as a move between volumes does.
  error.clear();
  // copy_file with default options fails if the target exists; a failed removal of the source
  // afterwards still counts as success.
  std::filesystem::copy_file(from, to, error);
  if (error) return false;
  std::filesystem::remove(from, error);
  return true;
}

std::string ScratchXmlPath() {
  return platform::TempFolder() + "tmp.xml";
}

}  // namespace serverstub
