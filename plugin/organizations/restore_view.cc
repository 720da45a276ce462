/*
 * Shows a user's backed-up files as a tree with check marks, keeps folder ticks consistent with
 * their contents and restores the ticked files on the server. Bind reads the user's file paths,
 * splits each at backslashes into nested Level maps, turns them into tree entries with Fill and
 * records every entry's mark in lastMarks_. After each tree change, Follow compares the marks with
 * that record to find the entry that changed, copies its mark onto its subtree and records the
 * marks again. ListTicked then sends the ticked files and their revisions to the node's output
 * view. Restore sends one request per ticked file and then unbinds; the single view knows its node
 * only by handle_, so Bound looks the node up on every call.
 */
#include "plugin/organizations/restore_view.h"

#include <map>

#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "plugin/organizations/user_node.h"

namespace {

// A folder level of the tree being built: its entries by name (folders and files).
struct Level {
  // Keyed by name so folders come out sorted, and two paths that share a folder segment, such as
  // "Documents\\a.txt" and "Documents\\b.txt", land in the same Level.
  std::map<std::string, Level> folders;
  std::vector<std::string> files;
};

// Folders come first, in map order, each filled recursively into its own children; files follow in
// the order the paths were read. A folder always gets at least one child, which is how Collect
// tells folders from files.
void Fill(const Level& level, std::vector<OstrelTreeEntry>& entries) {
  for (const auto& [name, folder] : level.folders) {
    OstrelTreeEntry entry;
    entry.text = name;
    Fill(folder, entry.children);
    entries.push_back(std::move(entry));
  }
  for (const std::string& file : level.files) entries.push_back(OstrelTreeEntry{file, false, {}});
}

// Every entry's mark, depth first.
void Marks(const std::vector<OstrelTreeEntry>& entries, std::vector<bool>& marks) {
  // Pre-order, a parent before its children, the same order FollowChanged counts in. For example,
  // Documents[notes.txt, report.txt] and Pictures[cat.jpg] give indexes 0 Documents, 1 notes.txt,
  // 2 report.txt, 3 Pictures, 4 cat.jpg.
  for (const OstrelTreeEntry& entry : entries) {
    marks.push_back(entry.checked);
    Marks(entry.children, marks);
  }
}

void MarkAll(std::vector<OstrelTreeEntry>& entries, bool checked) {
  for (OstrelTreeEntry& entry : entries) {
    entry.checked = checked;
    MarkAll(entry.children, checked);
  }
}

// The entry whose mark differs from `marks` (depth first): it takes its children along.
bool FollowChanged(std::vector<OstrelTreeEntry>& entries, const std::vector<bool>& marks, size_t& at) {
  // `at` walks the same pre-order as Marks. The first entry whose mark differs from the record is
  // taken as the changed one, its mark is copied onto its subtree and the walk stops, so its
  // children's old marks are never compared. With the order above, ticking Pictures makes index 3
  // differ and cat.jpg is ticked too. Indexes past the end of marks never count as changed.
  for (OstrelTreeEntry& entry : entries) {
    if (at < marks.size() && marks[at] != entry.checked) {
      MarkAll(entry.children, entry.checked);
      return true;
    }
    ++at;
    if (FollowChanged(entry.children, marks, at)) return true;
  }
  return false;
}

// The ticked files: a file ticked itself or below a ticked folder.
void Collect(const std::vector<OstrelTreeEntry>& entries, const std::string& prefix, bool inherited,
             std::vector<std::string>& paths) {
  for (const OstrelTreeEntry& entry : entries) {
    // Paths are rebuilt with backslashes, the separator Bind split on, so "Documents" then
    // "report.txt" gives "Documents\\report.txt"; top-level entries get no prefix.
    std::string path = prefix.empty() ? entry.text : prefix + "\\" + entry.text;
    // A ticked ancestor ticks everything below it, even when a child's own mark is clear.
    bool ticked = inherited || entry.checked;
    // An entry without children is a file; only files are collected, and folders just pass down
    // their path and tick.
    if (entry.children.empty()) {
      if (ticked) paths.push_back(path);
    } else {
      Collect(entry.children, path, ticked, paths);
    }
  }
}

// "ddmmyyyy hhmmss" as "yyyy-mm-dd hh:mm:ss"; other texts as they are.
std::string RevisionText(const std::string& revision) {
  // Only the length and the space at index 8 are checked; any other text, including the empty
  // revision of a file that has none, comes back unchanged.
  if (revision.size() != 15 || revision[8] != ' ') return revision;
  // Characters 4-7, 2-3 and 0-1 become the year, month and day; characters 9-10, 11-12 and 13-14
  // become the time, for 19 characters in all.
  return revision.substr(4, 4) + "-" + revision.substr(2, 2) + "-" + revision.substr(0, 2) + " " +
         revision.substr(9, 2) + ":" + revision.substr(11, 2) + ":" + revision.substr(13, 2);
}

}  // namespace

// The single view, created by Get and never deleted.
CUserRestoreView* theView = nullptr;

CUserRestoreView::CUserRestoreView() : COstrelDialog(kTemplate) {}

CUserRestoreView* CUserRestoreView::Existing() { return theView; }

CUserRestoreView& CUserRestoreView::Get() {
  // One per process, kept to the end (a window is not destroyed after its console).
  if (theView == nullptr) theView = new CUserRestoreView();
  return *theView;
}

// The node is found again through the console on each call. A zero handle or a closed view means
// no node, and a handle naming something other than a CSUserTI also yields nullptr through
// dynamic_cast.
CSUserTI* CUserRestoreView::Bound() const {
  if (handle_ == 0 || !IsOpen()) return nullptr;
  return dynamic_cast<CSUserTI*>(OstrelConsole::FindHandle(handle_));
}

bool CUserRestoreView::Bind(CSUserTI* node) {
  // A null node, or a node without a user, fails before anything changes.
  SFCUser* user = node != nullptr ? node->GetUser() : nullptr;
  if (user == nullptr) return false;
  std::vector<std::string> files;
  {
    COstrelWaitCursor wait;
    // On a failed read the view keeps its previous node, tree and ticks.
    if (!user->GetBackedUpFiles(files)) {
      OstrelMessageBox(SFCObject::GetLastError(), node->GetName(), MB_OK | MB_ICONERROR);
      return false;
    }
  }
  // Only after a successful read is a different, previously bound node told that its view closed;
  // binding the same node again does not notify it.
  if (CSUserTI* previous = Bound(); previous != nullptr && previous != node) previous->RestoreViewClosed();
  handle_ = node->Handle();
  files_ = files;
  Level root;
  for (const std::string& file : files) {
    Level* level = &root;
    size_t start = 0;
    // Each segment before a backslash selects or creates a folder level through map operator[],
    // and the text after the last backslash is the file name. "Documents\\report.txt" puts
    // "report.txt" into Documents; a path without a backslash is a top-level file.
    for (size_t cut; (cut = file.find('\\', start)) != std::string::npos; start = cut + 1) {
      level = &level->folders[file.substr(start, cut - start)];
    }
    level->files.push_back(file.substr(start));
  }
  OstrelControl* tree = Control(kFileTree);
  if (tree != nullptr) {
    tree->tree.clear();
    Fill(root, tree->tree);
  }
  SetCaption("Backed-up Files of " + user->GetName());
  SetText(kSummary, files.empty() ? "The server holds no backed-up files of " + user->GetName() + "."
                                  : "Tick the files and folders to restore.");
  // Recorded after filling, so the first change is compared against a tree with nothing ticked.
  lastMarks_.clear();
  if (tree != nullptr) Marks(tree->tree, lastMarks_);
  ticked_.clear();
  // An open view is reused; Create runs only when the view is closed.
  if (!IsOpen()) Create();
  NotifyChanged();
  // Must come after Create: Bound reports no node while the view is closed, so ListTicked would do
  // nothing and the node's output view would stay unfilled.
  ListTicked();
  return true;
}

void CUserRestoreView::Unbind() {
  CSUserTI* node = Bound();
  // Bound is read first because it needs handle_ and an open view; the node is told only after the
  // dialog has ended.
  handle_ = 0;
  ticked_.clear();
  if (IsOpen()) EndDialog(IDCANCEL);
  if (node != nullptr) node->RestoreViewClosed();
}

void CUserRestoreView::OnCancel() { Unbind(); }

void CUserRestoreView::OnChange(int id) {
  if (id == kFileTree) Follow();
}

void CUserRestoreView::Follow() {
  OstrelControl* tree = Control(kFileTree);
  if (tree == nullptr) return;
  size_t at = 0;
  // The old record finds the changed entry; a fresh record is then taken so the next change is
  // compared with the state after propagation.
  FollowChanged(tree->tree, lastMarks_, at);
  lastMarks_.clear();
  Marks(tree->tree, lastMarks_);
  ListTicked();
}

void CUserRestoreView::ListTicked() {
  CSUserTI* node = Bound();
  OstrelControl* tree = Control(kFileTree);
  if (node == nullptr || tree == nullptr) return;
  std::vector<std::string> paths;
  Collect(tree->tree, "", false, paths);
  ticked_.clear();
  SFCUser* user = node->GetUser();
  for (const std::string& path : paths) {
    std::vector<std::string> revisions;
    // The newest revision is the one restored; its date is shown.
    user->GetRevisions(path, revisions);
    // A file without revisions gets an empty revision, which RevisionText leaves empty.
    ticked_.push_back(Entry{path, revisions.empty() ? "" : revisions.front()});
  }
  std::vector<std::vector<std::string>> rows;
  // Column 0 holds the formatted revision and column 1 the path.
  for (const Entry& entry : ticked_) rows.push_back({RevisionText(entry.revision), entry.path});
  node->ShowFilesToRestore(rows);
}

int CUserRestoreView::Restore() {
  CSUserTI* node = Bound();
  if (node == nullptr) return 0;
  SFCUser* user = node->GetUser();
  if (ticked_.empty()) {
    OstrelMessageBox("Tick the files to restore first.", node->GetName(), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  for (const Entry& entry : ticked_) {
    SFCRestoreRequest request;
    size_t cut = entry.path.rfind('\\');
    // Splits at the last backslash into folder and file name: "Documents\\report.txt" gives source
    // "Documents" and pattern "report.txt"; a top-level file gives an empty source and the whole
    // path as its pattern.
    request.source = cut == std::string::npos ? "" : entry.path.substr(0, cut);
    request.pattern = cut == std::string::npos ? entry.path : entry.path.substr(cut + 1);
    request.subfolders = 0;
    request.overwrite = 1;  // a restore of the view replaces an earlier one
    std::string title = "Restore " + entry.path;
    // The progress window is given the file's title before each request.
    CDlgProgress::Callback(-2, title.data(), 0);
    // The first failure stops the loop with an error box. Files already restored stay restored,
    // later ones are not tried, and the view stays bound.
    if (!user->Restore(request, CDlgProgress::Callback, nullptr)) {
      OstrelMessageBox(SFCObject::GetLastError(), node->GetName(), MB_OK | MB_ICONERROR);
      return 0;
    }
  }
  // Counts the ticked files: 1 gives "1 file was" and 2 gives "2 files were".
  std::string text = std::to_string(ticked_.size()) + (ticked_.size() == 1 ? " file was" : " files were") +
                     " restored to the folder Restore\\" + user->GetName() + " on the server.";
  OstrelMessageBox(text, node->GetName(), MB_OK | MB_ICONINFORMATION);
  // Success closes the view, which also tells the node that its view closed.
  Unbind();
  return 1;
}
