// Save and open file dialogs over the host machine's files: a folder listing, a
// filter list ("Text files (*.txt)|*.txt|All files (*.*)|*.*||"), a default
// extension, and the overwrite prompt of a save dialog.
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/window.h"

enum : unsigned { OFN_OVERWRITEPROMPT = 0x2, OFN_FILEMUSTEXIST = 0x1000 };

class OSTREL_API COstrelFileDialog : public OstrelWindow {
 public:
  struct Entry {
    std::string name;
    bool folder = false;
    unsigned long long size = 0;
  };
  struct Filter {
    std::string caption;
    std::string pattern;  // "*.txt;*.log"
  };

  // `fileName` may name a folder and a file (local or drive-letter form).
  COstrelFileDialog(bool open, const std::string& defaultExtension, const std::string& fileName,
                    unsigned flags, const std::string& filter);

  // IDOK with GetPathName() set, or IDCANCEL.
  int DoModal();
  // The chosen file as a local path.
  const std::string& GetPathName() const { return path_; }

  bool IsOpenDialog() const { return open_; }
  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return fileName_; }
  const std::vector<Filter>& Filters() const { return filters_; }
  size_t FilterIndex() const { return filterIndex_; }
  // The current folder's entries that the chosen filter lets through; folders first.
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::string& Error() const { return error_; }

  // Input from the front end. False when refused (Error() says why).
  bool UserOpenFolder(const std::string& folder);
  bool UserSelectFilter(size_t index);
  // The user pressed Save/Open with `name` (relative to the folder, or absolute).
  bool UserChoose(const std::string& name);

 private:
  void List();

  bool open_;
  std::string defaultExtension_;
  unsigned flags_;
  std::vector<Filter> filters_;
  size_t filterIndex_ = 0;
  std::string folder_, fileName_, path_, error_;
  std::vector<Entry> entries_;
};

// Parses a filter list: pairs of caption and pattern separated by '|'.
OSTREL_API std::vector<COstrelFileDialog::Filter> OstrelParseFilter(const std::string& filter);
// True when `name` matches one of the ';'-separated wildcard patterns, ignoring case.
OSTREL_API bool OstrelMatchesPattern(const std::string& name, const std::string& patterns);
