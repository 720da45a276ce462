/*
 * Provides open and save file dialogs over the local file system. The constructor parses the
 * filter string, splits the starting name into folder and file, falls back to the home folder or
 * "/", and lists the folder. The user methods change folder or filter, re-list and call Changed.
 * UserChoose checks the chosen file against the open or save flags and closes with IDOK and the
 * path set.
 */
#include "peers/console/host/file_dialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "peers/console/host/message_box.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

std::vector<COstrelFileDialog::Filter> OstrelParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<COstrelFileDialog::Filter> filters;
  // Parts are taken in caption and pattern pairs. The usual ending "||" leaves a final empty part
  // without a partner, so "Text files (*.txt)|*.txt|All files (*.*)|*.*||" gives two filters. An
  // empty caption ends the list.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    filters.push_back({parts[i], parts[i + 1]});
  }
  return filters;
}

bool OstrelMatchesPattern(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  // Using `<=` lets one pass run on an empty pattern list, which matches nothing. An empty piece,
  // as from a trailing ';', is skipped.
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    // "*.*" means every file, also one without a dot.
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    start = end + 1;
  }
  return false;
}

COstrelFileDialog::COstrelFileDialog(bool open, const std::string& defaultExtension,
                                     const std::string& fileName, unsigned flags,
                                     const std::string& filter)
    : OstrelWindow(Kind::kFileDialog), open_(open), defaultExtension_(defaultExtension),
      flags_(flags), filters_(OstrelParseFilter(filter)) {
  std::string local = fileName.empty() ? "" : platform::LocalPath(fileName);
  // A folder name is used as the folder, a path with '/' is split into folder and file, and a bare
  // name is only the file.
  if (!local.empty() && fs::is_directory(local)) {
    folder_ = local;
  } else if (!local.empty() && local.find('/') != std::string::npos) {
    folder_ = platform::DirName(local);
    fileName_ = platform::BaseName(local);
  } else {
    fileName_ = local;
  }
  if (folder_.empty() || !fs::is_directory(folder_)) {
    const char* home = std::getenv("HOME");
    folder_ = home && *home ? home : "/";
  }
  List();
}

int COstrelFileDialog::DoModal() { return RunModal(); }

void COstrelFileDialog::List() {
  entries_.clear();
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder_, error)) {
    Entry entry;
    entry.name = item.path().filename().string();
    // Names starting with '.' are never listed.
    if (!entry.name.empty() && entry.name[0] == '.') continue;
    std::error_code ignored;
    entry.folder = item.is_directory(ignored);
    if (!entry.folder) {
      // Folders are never filtered. With no filters at all, every file is listed.
      if (filterIndex_ < filters_.size() &&
          !OstrelMatchesPattern(entry.name, filters_[filterIndex_].pattern)) {
        continue;
      }
      entry.size = item.file_size(ignored);
    }
    entries_.push_back(std::move(entry));
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  // A folder that cannot be read leaves the list empty and sets the error text.
  if (error) error_ = "The folder cannot be read: " + error.message();
}

bool COstrelFileDialog::UserOpenFolder(const std::string& folder) {
  fs::path target = fs::path(folder).is_absolute() ? fs::path(folder) : fs::path(folder_) / folder;
  std::error_code error;
  // Relative names are resolved against the current folder, so ".." from "/home/a" gives "/home".
  // On failure the folder stays as it was.
  fs::path canonical = fs::weakly_canonical(target, error);
  if (error || !fs::is_directory(canonical, error)) {
    error_ = "The folder " + target.string() + " does not exist.";
    Changed();
    return false;
  }
  folder_ = canonical.string();
  error_.clear();
  List();
  Changed();
  return true;
}

bool COstrelFileDialog::UserSelectFilter(size_t index) {
  if (index >= filters_.size()) return false;
  filterIndex_ = index;
  List();
  Changed();
  return true;
}

bool COstrelFileDialog::UserChoose(const std::string& name) {
  if (!IsOpen() || name.empty()) return false;
  fs::path chosen = fs::path(name).is_absolute() ? fs::path(name) : fs::path(folder_) / name;
  std::error_code error;
  // Choosing a folder opens it instead of closing the dialog.
  if (fs::is_directory(chosen, error)) return UserOpenFolder(chosen.string());
  if (!defaultExtension_.empty() && !chosen.has_extension()) {
    // With extension "txt" or ".txt", "report" becomes "report.txt"; a name that already has an
    // extension is left alone.
    chosen += (defaultExtension_[0] == '.' ? "" : ".") + defaultExtension_;
  }
  bool exists = fs::exists(chosen, error);
  if (open_ && !exists && (flags_ & OFN_FILEMUSTEXIST)) {
    error_ = "The file " + chosen.filename().string() + " does not exist.";
    Changed();
    return false;
  }
  if (!open_ && exists && (flags_ & OFN_OVERWRITEPROMPT)) {
    std::string question = chosen.filename().string() +
                           " already exists.\nDo you want to replace it?";
    // Answering no keeps the dialog open and sets no error text.
    if (OstrelMessageBox(question, "Save As", MB_YESNO | MB_ICONWARNING) != IDYES) return false;
  }
  path_ = chosen.string();
  Close(IDOK);
  return true;
}
