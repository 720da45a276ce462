/*
 * Writes message-log rows to a chosen text file as tab-separated lines. Begin asks for a .txt path
 * with an overwrite prompt and creates the file. Write joins the fields, converts them to UTF-16
 * little-endian and writes them. End closes the file. Each failure shows the system text for errno
 * in an error box. A failed write releases the descriptor, so later writes return false and End
 * does nothing.
 */
#include "plugin/monitoring/message_log_export.h"

#include <fcntl.h>

#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/reg_format.h"

namespace qorvplugin {
namespace {

void ShowSystemError(int err, const char* caption) {
  OstrelMessageBox(platform::SystemErrorText(platform::ErrorFromErrno(err)), caption,
                   MB_OK | MB_ICONERROR);
}

}  // namespace

bool MessageLogWriter::Begin() {
  COstrelFileDialog dialog(false, "txt", "msglog", OFN_OVERWRITEPROMPT,
                           "Text Files(*.txt)|*.txt||");
  if (dialog.DoModal() != IDOK) return false;
  return Create(dialog.GetPathName());
}

bool MessageLogWriter::Create(const std::string& path) {
  std::string local = platform::LocalPath(path);
  int fd = platform::RetryOnEintr(
      [&] { return ::open(local.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); });
  if (fd < 0) {
    ShowSystemError(errno, "Open file");
    return false;
  }
  file_.Reset(fd);
  return true;
}

bool MessageLogWriter::Write(const std::vector<std::string>& fields) {
  if (!file_.ok()) return false;
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += fields[i];
  }
  // CR LF is added before the conversion, so it is written as UTF-16 code units like the rest.
  line += "\r\n";
  if (platform::WriteAll(file_.get(), platform::Utf8ToUtf16Le(line))) return true;
  ShowSystemError(errno, "Error write file");
  // After a failed write the descriptor is released; IsOpen turns false and End skips the close.
  file_.Reset();
  return false;
}

void MessageLogWriter::End() {
  if (!file_.ok()) return;
  // A failing close is reported under the same caption as a failing write.
  if (!file_.Close()) ShowSystemError(errno, "Error write file");
}

const std::vector<std::string>& MessageLogExportHeader() {
  static const std::vector<std::string> header = {"Date/Time", "Source", "Description",
                                                  "Extended Descripion"};
  return header;
}

bool WriteMessageLogRows(MessageLogWriter& writer,
                         const std::vector<std::vector<std::string>>& rows) {
  // The header goes first. The first failed row stops the loop, and Write has already closed the
  // file by then.
  if (!writer.Write(MessageLogExportHeader())) return false;
  for (const auto& row : rows) {
    if (!writer.Write(row)) return false;
  }
  return true;
}

}  // namespace qorvplugin
