// Export of the message log to a text file: UTF-16 little-endian code units without a
// byte-order mark, one line per entry, fields separated by tabs, lines ended by CR LF.
// The writer has three phases: Begin (choose and create the file), Write (the header
// and each entry), End (close). Failures show the system's text in an error box under
// the caption "Open file" (creating) or "Error write file" (writing).
#pragma once

#include <string>
#include <vector>

#include "platform/fd.h"

namespace qorvplugin {

class MessageLogWriter {
 public:
  // The file dialog's answer and the creation of the file. False when the user
  // cancelled or the file could not be created (the error was shown).
  bool Begin();
  // Creates `path` anew, as Begin does after the dialog. False after the error box.
  bool Create(const std::string& path);
  // Writes `fields` joined by tabs and ended by CR LF. False after the error box (the
  // file is then closed).
  bool Write(const std::vector<std::string>& fields);
  // Closes the file.
  void End();

  bool IsOpen() const { return file_.ok(); }

 private:
  platform::UniqueFd file_;
};

// The header line's fields: "Date/Time", "Source", "Description", "Extended Descripion".
const std::vector<std::string>& MessageLogExportHeader();

// Writes the header and every row (date and time, source, description, extended
// description) through `writer`, which Begin or Create opened. False when a write failed.
bool WriteMessageLogRows(MessageLogWriter& writer,
                         const std::vector<std::vector<std::string>>& rows);

}  // namespace qorvplugin
