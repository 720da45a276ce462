// The server's own messages for the administrator (start-up failures, stop). Under
// systemd, standard error is a journal stream: each line then carries the journal's
// priority prefix ("<3>" error, "<4>" warning, "<6>" information) so that
// `journalctl -p err` finds the failures. Elsewhere the line reads
// "QorvServer: <text>".
#pragma once

#include <string>
#include <string_view>

namespace qorv::server {

enum class LogLevel { kError = 3, kWarning = 4, kInfo = 6 };

// True when `journal_stream` (the JOURNAL_STREAM variable, "<device>:<inode>") names
// the file open as `fd`. False for a null or malformed value.
bool IsJournalStream(int fd, const char* journal_stream);

// The line written for `text` (without its newline).
std::string LogLineText(LogLevel level, std::string_view text, bool to_journal);

// Writes `text` as one line to standard error, in the form its reader expects.
void LogLine(LogLevel level, std::string_view text);

}  // namespace qorv::server
