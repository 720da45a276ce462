/*
 * Gives each test its own temporary folder and points tracing's prefix and debug output into it
 * through environment variables. It then resets the trace state by applying an ini through the
 * same start-up call the tests use. The remaining helpers write ini files below the root and read
 * files whole or line by line. They also take trace lines apart into pid, tid and message, so
 * tests can compare messages without time stamps.
 */
#include "trace/tests/trace_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "trace/nqtrace.h"

namespace nqtrace_test {

// folder_ must exist before root_ is set, because every path helper derives from root_.
void TraceTest::SetUp() {
  folder_.emplace("nqtrace_test");
  ASSERT_TRUE(folder_->ok());
  root_ = folder_->path();
  // The prefix is a folder of its own beside the temporary folder ("tmp") and the
  // test's own files, so a test sees everything tracing wrote there and nothing else.
  std::filesystem::create_directories(Prefix());
  setenv("QORV_PREFIX", Prefix().c_str(), 1);
  setenv("QORV_DEBUG_OUTPUT", DebugFile().c_str(), 1);
  // Back to the state of a freshly loaded library.
  ApplyIni({"maxfilesize=1024", "trace=0"});
  std::filesystem::remove(root_ / "reset.ini");
}

void TraceTest::TearDown() {
  // Switching off also drops any named file, so neither the switch nor a name carries into the
  // next test.
  nqtSetTrace(0);
  unsetenv("QORV_DEBUG_OUTPUT");
  folder_.reset();
}

std::string TraceTest::WriteIni(const std::string& name, const std::vector<std::string>& lines) {
  // The section header comes first in every ini. Creating parent folders lets names such as
  // "module/nqTrace.ini" work.
  std::string text = "[nqTrace]\n";
  for (const std::string& line : lines) text += line + "\n";
  std::filesystem::path path = root_ / name;
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, text);
  return path.string();
}

void TraceTest::ApplyIni(const std::vector<std::string>& lines) {
  nqtStartUpTracingFromIni(WriteIni("reset.ini", lines).c_str(), nullptr);
}

bool ParseTraceLine(const std::string& line, TraceLine& parsed) {
  // '9' stands for a digit, '_' for a digit or the blank that pads the milliseconds.
  static const std::string kStamp = "99/99/99 99:99:99:9__ ";
  // Example of a line that matches: "12/03/24 10:15:07:5   4321 4322 hello", where the
  // milliseconds "5" are padded with two blanks before the stamp's own blank.
  if (line.size() < kStamp.size()) return false;
  for (size_t i = 0; i < kStamp.size(); ++i) {
    char c = line[i];
    bool digit = c >= '0' && c <= '9';
    bool ok = kStamp[i] == '9' ? digit : kStamp[i] == '_' ? digit || c == ' ' : c == kStamp[i];
    if (!ok) return false;
  }
  size_t at = kStamp.size();
  auto number = [&](std::string& out) {
    size_t end = at;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    // A number needs at least one digit and a following blank. A line that ends after the pid
    // therefore fails.
    if (end == at || end >= line.size() || line[end] != ' ') return false;
    out = line.substr(at, end - at);
    at = end + 1;
    return true;
  };
  if (!number(parsed.pid) || !number(parsed.tid)) return false;
  // The message is everything after the tid's blank and may be empty.
  parsed.message = line.substr(at);
  return true;
}

std::string MessageOf(const std::string& line) {
  TraceLine parsed;
  // The marker keeps the raw line, so a failed comparison shows what was actually written.
  return ParseTraceLine(line, parsed) ? parsed.message : "<malformed: " + line + ">";
}

std::vector<std::string> MessagesOf(const std::filesystem::path& path) {
  std::vector<std::string> messages;
  for (const std::string& line : ReadLines(path)) messages.push_back(MessageOf(line));
  return messages;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // getline drops each line feed, so a file ending in '\n' gives no empty last entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  // trunc replaces any earlier content, so rewriting a path never leaves old bytes behind.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // The iterator also yields folders, so a folder that tracing created counts as well, even when
  // it is empty.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  return files;
}

}  // namespace nqtrace_test
