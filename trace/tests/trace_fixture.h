// A fresh prefix and temporary folder for every test, and the trace state reset to
// what a newly loaded library has (off, no file name, 1 MiB limit).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_prefix.h"

namespace nqtrace_test {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Paths inside the test's folder.
  std::filesystem::path Root() const { return root_; }
  std::filesystem::path Prefix() const { return root_ / "prefix"; }
  std::filesystem::path Temp() const { return root_ / "tmp"; }
  // Where "c:\nqTrace.log" lands.
  std::filesystem::path DefaultTraceFile() const { return Prefix() / "drive_c" / "nqTrace.log"; }
  // Where the debug output of the test goes (QORV_DEBUG_OUTPUT).
  std::filesystem::path DebugFile() const { return root_ / "debug.txt"; }

  // Writes an ini file with section "nqTrace" holding `lines` and returns its path.
  std::string WriteIni(const std::string& name, const std::vector<std::string>& lines);
  // Applies ini lines through nqtStartUpTracingFromIni.
  void ApplyIni(const std::vector<std::string>& lines);

 private:
  std::optional<qorv::testing::TempPrefix> folder_;
  std::filesystem::path root_;
};

// A trace line taken apart: "dd/mm/yy HH:MM:SS:mmm pid tid message". False when the
// line does not have that form.
struct TraceLine {
  std::string pid;
  std::string tid;
  std::string message;
};
bool ParseTraceLine(const std::string& line, TraceLine& parsed);
// The message of a line, or "<malformed: line>".
std::string MessageOf(const std::string& line);
// The messages of every line of a file.
std::vector<std::string> MessagesOf(const std::filesystem::path& path);

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& contents);
// The files below `folder`, recursively.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& folder);

}  // namespace nqtrace_test
