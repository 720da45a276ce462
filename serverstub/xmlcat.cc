// xmlcat: appends the records of one report file to another, adding a server column
// when the reports name their servers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "serverstub/report_files.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

bool Contains(const std::string& line, const char* what) {
  return line.find(what) != std::string::npos;
}

// The server name of a "<server>NAME</server>" line: the text after "<server>" up to
// the character before its last "/". False when the line holds no "/".
bool ServerNameOf(const std::string& line, std::string& name) {
  // For "<server>AB</server>" the last '/' sits in the closing tag, and the name runs from after
  // "<server>" to the '<' before that '/', giving "AB". Callers only pass lines that contain
  // "<server>".
  size_t slash = line.rfind('/');
  if (slash == std::string::npos) return false;
  size_t start = line.find("<server>") + 8;
  size_t end = slash >= 1 ? slash - 1 : 0;
  name = end > start ? line.substr(start, end - start) : std::string();
  return true;
}

// One line read with its line break ("" at the end of the file).
bool ReadLine(std::ifstream& in, std::string& line) {
  // The line break is put back except after a last line that had none, so copied lines keep the
  // file's own line ends.
  if (!std::getline(in, line)) return false;
  if (!in.eof()) line += '\n';
  return true;
}

void WriteVal(std::ofstream& out, const std::string& server) {
  out << "      <val>" << server << "</val>\n";
}

}  // namespace

// Builds the merge in a scratch file: the target's head up to <cols> and its records, then the
// second file's lines from after <recs> to its end. It then replaces the target with the scratch
// file. Returns 1 on success and 0 on any failed open, write, remove or move.
extern "C" int xmlcat(const char* target, const char* second) {
  std::string targetText = target != nullptr ? target : "";
  std::string secondText = second != nullptr ? second : "";
  nqtTrace("xmlcat: appending %s to %s", secondText.c_str(), targetText.c_str());
  std::string targetPath = platform::LocalPath(targetText);
  std::string scratch = ScratchXmlPath();

  std::ifstream first(targetPath, std::ios::binary);
  if (!first) {
    nqtTrace("xmlcat: open %s for reading failed", targetText.c_str());
    return 0;
  }
  std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
  if (!out) {
    nqtTrace("xmlcat: open %s for writing failed", scratch.c_str());
    return 0;
  }

  std::string server;
  std::string line;
  bool sawCols = false;
  while (ReadLine(first, line)) {
    if (Contains(line, "<cols>")) {
      out << line;
      sawCols = true;
      break;
    }
    if (Contains(line, "<server>")) {
      nqtTrace("xmlcat: entry found %s", line.c_str());
      if (ServerNameOf(line, server)) nqtTrace("xmlcat: serverName %s", server.c_str());
      // <server> lines are dropped from the output; the name they carry goes into the new column
      // instead.
      continue;
    }
    nqtTrace("xmlcat: writing %s to temporary file", line.c_str());
    out << line;
  }
  // The server column is declared right after the <cols> line, and only when the target named a
  // server.
  if (sawCols && !server.empty()) out << "    <col NAME=\"QORVSERVER\" TYPE=\"string\"/>\n";
  while (ReadLine(first, line)) {
    // The target's </recs> and everything after it are left out, since the second file supplies
    // the closing part.
    if (Contains(line, "</recs>")) break;
    out << line;
    if (Contains(line, "<rec>") && !server.empty()) WriteVal(out, server);
  }
  first.close();

  std::ifstream next(platform::LocalPath(secondText), std::ios::binary);
  if (!next) {
    nqtTrace("xmlcat: open %s for reading failed", secondText.c_str());
    return 0;
  }
  // The second file's server name replaces the target's for its records; nothing of its head is
  // written.
  server.clear();
  while (ReadLine(next, line)) {
    nqtTrace("xmlcat: skipping %s from second xml file", line.c_str());
    if (Contains(line, "<server>")) {
      nqtTrace("xmlcat: entry found in second xml file %s", line.c_str());
      if (ServerNameOf(line, server)) {
        nqtTrace("xmlcat: serverName from second xml file %s", server.c_str());
      }
    }
    if (Contains(line, "<recs>")) break;
  }
  while (ReadLine(next, line)) {
    out << line;
    if (Contains(line, "<rec>")) WriteVal(out, server);
  }
  next.close();
  out.close();
  // close() flushes, so a failed write shows up in the stream state here.
  if (!out) {
    nqtTrace("xmlcat: open %s for writing failed", scratch.c_str());
    return 0;
  }

  std::error_code error;
  // The target is removed before the scratch file is moved onto its path.
  if (!std::filesystem::remove(targetPath, error)) {
    nqtTrace("xmlcat: failed to remove %s", targetText.c_str());
    return 0;
  }
  if (!MoveFileTo(scratch, targetPath)) {
    nqtTrace("xmlcat: failed to rename %s to %s", scratch.c_str(), targetText.c_str());
    return 0;
  }
  nqtTrace("xmlcat: complete; merged Xml file available in %s", targetText.c_str());
  return 1;
}
