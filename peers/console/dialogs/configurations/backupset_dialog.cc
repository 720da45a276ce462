/*
 * Edits a backup set in a dialog whose list holds one line per folder, entries and subfolder flag.
 * OnInitDialog reads the set's selection in one of three forms into lines_, and OnCommand adds and
 * removes lines. OnOK checks the name, type and schedule, then rebuilds the selection from the
 * lines through ApplySelection. The form chosen on OK decides how those same lines are written
 * back.
 */
#include "peers/console/dialogs/configurations/backupset_dialog.h"

#include <memory>

#include "peers/console/dialogs/configurations/dialog_ids.h"
#include "peers/console/host/control.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_file_selection.h"

using namespace qorvdlgs::config_ids;

namespace {

// Selection forms by the set's backup type number; the type control holds the same numbers.
enum : int { kByType = 0, kByName = 1, kByWildcard = 2 };

// Only spaces and tabs count as blanks; all-blank text gives "".
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The comma-separated entries of `text`, trimmed, blanks left out.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // `<=` reads the piece after the last comma: "a, ,b" gives pieces "a", "", "b" and the result
  // {"a", "b"}. An empty text yields an empty list.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string part = Trim(text.substr(start, comma - start));
    if (!part.empty()) parts.push_back(part);
    start = comma + 1;
  }
  return parts;
}

std::string JoinList(const std::vector<std::string>& parts) {
  std::string text;
  // ", " goes only between entries, so {"a","b"} becomes "a, b", which SplitList turns back into
  // the same list.
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Adds `item` to `to`; false (and `item` freed) when the collection refuses it, with
// its text set.
template <class T>
bool AddTo(SFCCollection<T>& to, T* item) {
  if (to.Add(item)) return true;
  delete item;
  return false;
}

}  // namespace

CDlgBackupsetModify::CDlgBackupsetModify(SFCBackupSet* set, CServerEnv* env, int isNew)
    : COstrelDialog(kDlgBackupSet), set_(set), env_(env), isNew_(isNew != 0) {}

bool CDlgBackupsetModify::OnInitDialog() {
  if (set_ == nullptr) return false;
  SetText(kCtlSetName, set_->GetName());
  SetNumber(kCtlSetSchedule, set_->GetSchedule());
  const int type = set_->GetBackupType();
  SetNumber(kCtlSetType, type);
  SFCWildCards excluded;
  int read = 1;
  lines_.clear();
  if (type == kByName) {
    SFCPathSpecs paths;
    read = set_->GetFilesByName(paths, excluded);
    for (int i = 0; read && i < paths.GetCount(); ++i) {
      SFCPathSpec* path = paths.GetItemAt(i);
      lines_.push_back({path->GetPath(), JoinList(path->FileNames()), path->GetSearchSubfolders() != 0});
    }
  } else if (type == kByWildcard) {
    SFCWildCards included;
    read = set_->GetFilesByWildCard(included, excluded);
    for (int i = 0; read && i < included.GetCount(); ++i) {
      SFCWildCard* wildcard = included.GetItemAt(i);
      lines_.push_back({wildcard->GetFolder(), wildcard->GetPattern(), wildcard->GetFlag() != 0});
    }
  } else {
    std::vector<std::string> types, otherTypes;
    SFCPathSpecs paths;
    read = set_->GetFilesByType(types, otherTypes, paths, excluded);
    for (int i = 0; read && i < paths.GetCount(); ++i) {
      SFCPathSpec* path = paths.GetItemAt(i);
      // In the by-type form every folder line shows the same whole type list, since the set keeps
      // one list of types for all its paths.
      lines_.push_back({path->GetPath(), JoinList(types), path->GetSearchSubfolders() != 0});
    }
  }
  if (!read) {
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return false;
  }
  std::vector<std::string> patterns;
  for (int i = 0; i < excluded.GetCount(); ++i) patterns.push_back(excluded.GetItemAt(i)->GetPattern());
  SetText(kCtlSetExcluded, JoinList(patterns));
  SetCheck(kCtlSetSubfolders, true);
  ShowLines();
  return true;
}

void CDlgBackupsetModify::ShowLines() {
  std::vector<std::vector<std::string>> rows;
  for (const Line& line : lines_) {
    rows.push_back({line.folder, line.entries, line.subfolders ? "Yes" : "No"});
  }
  SetRows(kCtlSetLines, rows);
}

void CDlgBackupsetModify::OnCommand(int id) {
  if (id == kCtlSetAdd) {
    Line line{Trim(GetText(kCtlSetFolder)), JoinList(SplitList(GetText(kCtlSetEntries))),
              GetCheck(kCtlSetSubfolders)};
    // A line with neither a folder nor entries is ignored; a line with just one of them is kept.
    if (line.folder.empty() && line.entries.empty()) return;
    lines_.push_back(line);
    SetText(kCtlSetFolder, "");
    SetText(kCtlSetEntries, "");
    ShowLines();
    return;
  }
  if (id == kCtlSetRemove) {
    const std::set<size_t> selected = Control(kCtlSetLines)->selected;
    // Erasing from the highest index down keeps the lower selected indices pointing at the same
    // lines. Indices past the end are skipped.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      if (*it < lines_.size()) lines_.erase(lines_.begin() + static_cast<long>(*it));
    }
    ShowLines();
    return;
  }
  COstrelDialog::OnCommand(id);
}

bool CDlgBackupsetModify::ApplySelection(int type) {
  auto fail = [this] {
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return false;
  };
  SFCWildCards excluded;
  for (const std::string& pattern : SplitList(GetText(kCtlSetExcluded))) {
    if (!AddTo(excluded, new SFCWildCard(pattern, "", pattern, "", 1))) return fail();
  }
  if (type == kByName) {
    SFCPathSpecs paths;
    for (const Line& line : lines_) {
      // The unique_ptr holds the spec until release hands it to AddTo, which frees it if the
      // collection refuses it.
      auto path = std::make_unique<SFCPathSpec>(line.folder, line.subfolders ? 1 : 0);
      for (const std::string& file : SplitList(line.entries)) path->AddFileName(file);
      if (!AddTo(paths, path.release())) return fail();
    }
    return set_->SetFilesByName(paths, excluded) ? true : fail();
  }
  if (type == kByWildcard) {
    SFCWildCards included;
    for (const Line& line : lines_) {
      // A wildcard is known by its folder and pattern together.
      std::string name = line.folder.empty() ? line.entries : line.folder + "\\" + line.entries;
      if (!AddTo(included, new SFCWildCard(name, line.folder, line.entries, "", line.subfolders ? 1 : 0))) {
        return fail();
      }
    }
    return set_->SetFilesByWildCard(included, excluded) ? true : fail();
  }
  // `unused` receives the set's current types, which are replaced by the entries gathered from the
  // lines.
  std::vector<std::string> types, otherTypes, unused;
  SFCPathSpecs paths, readPaths;
  SFCWildCards readExcluded;
  // The second list of types is not edited here: it is kept as read.
  if (!set_->GetFilesByType(unused, otherTypes, readPaths, readExcluded)) return fail();
  for (const Line& line : lines_) {
    for (const std::string& entry : SplitList(line.entries)) {
      // Types are gathered from all lines without duplicates, in first-seen order: lines "doc,
      // txt" and "txt, pdf" give {doc, txt, pdf}.
      if (std::find(types.begin(), types.end(), entry) == types.end()) types.push_back(entry);
    }
    if (!line.folder.empty() && !AddTo(paths, new SFCPathSpec(line.folder, line.subfolders ? 1 : 0))) {
      return fail();
    }
  }
  return set_->SetFilesByType(types, otherTypes, paths, excluded) ? true : fail();
}

void CDlgBackupsetModify::OnOK() {
  const std::string name = Trim(GetText(kCtlSetName));
  if (name.empty()) {
    OstrelMessageBox(OstrelLoadString(kStrBlankName), Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  // An out-of-range type falls back to kByType and an out-of-range schedule to 0, instead of being
  // refused.
  int type = GetNumber(kCtlSetType, kByType);
  if (type < kByType || type > kByWildcard) type = kByType;
  int schedule = GetNumber(kCtlSetSchedule, 0);
  if (schedule < 0 || schedule > 6) schedule = 0;
  // The selection is applied before the name, schedule and type, so a refused selection leaves
  // those three fields of the set as they were.
  if (!ApplySelection(type)) return;
  set_->SetName(name);
  set_->SetSchedule(schedule);
  set_->SetBackupType(type);
  // A new set is not saved here. An existing set is saved, and a failed save keeps the dialog
  // open.
  if (!isNew_ && !set_->Save()) {
    OstrelMessageBox(SFCObject::GetLastError(), Caption(), MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}
