/*
 * Reads and writes the wizard's client list. ParseClientList and FormatClientList convert between
 * file text and displayed rows, rearranging fields for the method. The file functions add the
 * conversion to and from the ANSI code page, and report failures as a caption and the system's
 * error text.
 */
#include "plugin/deployment/client_list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/paths.h"

namespace deployment {
namespace {

constexpr size_t kColumns = 4;

std::vector<std::string> SplitFields(const std::string& line) {
  // Starts with one field, so any line gives at least one field, and "a,,b" gives three with an
  // empty middle.
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string ErrnoText(int err) {
  return platform::SystemErrorText(platform::ErrorFromErrno(err));
}

}  // namespace

ClientRows ParseClientList(const std::string& text, int method) {
  ClientRows rows;
  size_t start = 0;
  // Using <= lets a final line without a line break be read. A CR LF pair leaves an empty line
  // between its two characters, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitFields(line);
    std::vector<std::string> row;
    if (method == kSendByEmail) {
      // For e-mail, "a,b,c" shows as b, a, c; fields beyond the fourth are dropped.
      if (fields.size() >= 2) std::swap(fields[0], fields[1]);
      row.assign(fields.begin(), fields.begin() + std::min(fields.size(), kColumns));
    } else {
      // Other methods drop the first field: ",pc1,user" shows as pc1, user. SplitFields always
      // gives at least one field, so the subtraction cannot go below zero.
      size_t count = std::min(fields.size() - 1, kColumns);
      row.assign(fields.begin() + 1, fields.begin() + 1 + static_cast<long>(count));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatClientList(const ClientRows& rows, int method) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    std::vector<std::string> fields = row;
    if (method == kSendByEmail) {
      if (fields.size() >= 2) std::swap(fields[0], fields[1]);
    } else {
      // Puts back the empty leading field that the parser drops.
      fields.insert(fields.begin(), "");
    }
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? "," : "") + fields[i];
    // Trailing commas are removed. A row of only empty columns becomes empty, because npos plus
    // one wraps to 0, and is skipped below.
    line.erase(line.find_last_not_of(',') + 1);
    if (!line.empty()) text += line + "\r\n";
  }
  // Drops the final CR LF, so two rows give "x\r\ny".
  if (text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

bool ReadClientListFile(const std::string& path, int method, ClientRows& rows,
                        ClientListError& error) {
  // O_CREAT turns a missing file into an empty one, which gives no rows rather than an error.
  platform::UniqueFd fd(open(platform::LocalPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd.ok()) {
    error = {"Create File", ErrnoText(errno)};
    return false;
  }
  std::string ansi;
  char buffer[8192];
  for (;;) {
    ssize_t got = read(fd.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = {"Read file", ErrnoText(errno)};
      return false;
    }
    if (got == 0) break;
    ansi.append(buffer, static_cast<size_t>(got));
  }
  rows = ParseClientList(platform::AnsiToUtf8(ansi), method);
  return true;
}

bool WriteClientListFile(const std::string& path, int method, const ClientRows& rows,
                         ClientListError& error) {
  platform::UniqueFd fd(
      open(platform::LocalPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.ok()) {
    error = {"Open file", ErrnoText(errno)};
    return false;
  }
  std::string ansi = platform::Utf8ToAnsi(FormatClientList(rows, method));
  // The result of Close is checked as well, so a failure there is also reported.
  if (!platform::WriteAll(fd.get(), ansi) || !fd.Close()) {
    error = {"Error write file", ErrnoText(errno)};
    return false;
  }
  return true;
}

}  // namespace deployment
