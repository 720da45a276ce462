// Local work on report files: the stylesheet rewrite after a fetch, and the merge of
// two reports (xmlcat). Pure file work, no connection.
#pragma once

#include <string>

namespace serverstub {

// The stylesheet line pointed at `libraryFolder`'s "Reports" folder: the text up to
// and including the six characters at "href" (href=" ), the folder with every "&"
// written "&amp;", the separator and "Reports" and a separator, then the rest.
std::string PointStylesheetAt(const std::string& line, const std::string& libraryFolder);

// True when a line carries the stylesheet reference.
bool IsStylesheetLine(const std::string& line);

// Copies `from` to `to`, each stylesheet line rewritten with PointStylesheetAt and
// converted from the ANSI code page to UTF-8. False (with its trace line) when a file
// cannot be opened.
bool RewriteStylesheet(const std::string& from, const std::string& to,
                       const std::string& libraryFolder);

// Moves `from` onto `to` (which must not exist), across file systems too.
bool MoveFileTo(const std::string& from, const std::string& to);

// The scratch file "tmp.xml" in the temporary folder.
std::string ScratchXmlPath();

}  // namespace serverstub
