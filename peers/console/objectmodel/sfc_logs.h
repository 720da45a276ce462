// The server's message log and the backup logs of one user.
#pragma once

#include <string>
#include <vector>

#include "peers/console/objectmodel/sfc_object.h"

// How the server keeps its message log. The server keeps the fields beyond these as
// they are: `reserved` carries them unchanged from a read to the next write.
struct SFCMessageLogSettings {
  int enabled = 1;            // the server writes a message log at all
  int maxEntries = 10000;     // older entries give way beyond this many
  int logInformation = 1;     // information entries are kept, not only warnings and errors
  int logWarnings = 1;        // warning entries are kept
  std::string fileName = "MessageLog.txt";  // the copy of the log in a text file
  int writeFile = 1;          // that copy is written
  int reserved[7] = {0, 0, 0, 0, 0, 0, 0};
  std::string reservedText;
};

// One entry of the message log.
struct SFCMessageLogEntry {
  int type = 0;  // 0 information, 1 warning, other error
  std::string dateTime, source, description, extended;
};

class SFC_EXPORT SFCMessageLog : public SFCObject {
 public:
  explicit SFCMessageLog(int conid) : conid_(conid) {}

  // Reads the number of entries again. 1, or 0 with the server's text.
  int Refresh();
  int GetCount() const { return count_; }
  // Restarts the walk at the oldest entry.
  void SetStartPosition();
  // The next entry: its type (0 information, 1 warning, other error), date and time,
  // source, description and extended description. 1; 0 at the end (no text) or on
  // failure (text set).
  int GetNextMessage(int& type, std::string& dateTime, std::string& source,
                     std::string& description, std::string& extended);
  // The whole log, oldest first, in one walk that no other call on the connection
  // comes between (the reading position is the connection's, and another thread may
  // walk it too). Replaces `entries`. 1, or 0 with the server's text.
  int ReadAll(std::vector<SFCMessageLogEntry>& entries);
  // Empties the log on the server. 1, or 0 with the server's text.
  int ClearAllLogEntries();
  // The server's message-log settings. 1, or 0 with the text (`out` left alone).
  int GetSettings(SFCMessageLogSettings& out);
  // Stores them; a maximum below 1 is refused ("IDS_BADVALUE" from
  // "SFCMessageLog::SetSettings"). 1, or 0 with the text.
  int SetSettings(const SFCMessageLogSettings& in);

 private:
  int conid_;
  int count_ = 0;
};

class SFC_EXPORT SFCBackupLogs : public SFCObject {
 public:
  // The backup logs of `user`; `dataPath` is the user's data folder as the server
  // gives it ("" for the default one).
  SFCBackupLogs(int conid, const std::string& user, const std::string& dataPath = "");

  // Reads the list of logs again. 1, or 0 with the server's text.
  int Refresh();
  // The log names read by the last Refresh, replacing `names`; returns their number.
  int GetListOfBackups(std::vector<std::string>& names) const;
  // The lines of log `index` of that list, replacing `lines`. 1, or 0 with the text
  // ("IDS_BADINDEX" from "SFCBackupLogs::GetBackupLog" for a bad index).
  int GetBackupLog(int index, std::vector<std::string>& lines);
  // Deletes log `index` on the server and from the list. 1, or 0 with the text.
  int DeleteLog(int index);

 private:
  bool CheckIndex(int index, const char* source);

  int conid_;
  std::string user_;
  std::string dataPath_;
  std::vector<std::string> names_;
};
