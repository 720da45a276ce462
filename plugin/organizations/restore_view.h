// The restore view of the user page: the custom view of CSUserTI, a form from dialog
// template 1054 with a tree of the user's backed-up files and check marks, filled from
// the user's backups. One per process, created on first use and bound to the user node
// that asks for it. The ticked entries go to the user's output view "Files to
// restore" with their revision dates; the page's Restore button restores them on the
// server, Cancel closes the view.
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/dialog.h"

class CSUserTI;
class SFCUser;

class CUserRestoreView : public COstrelDialog {
 public:
  enum : int { kTemplate = 1054, kFileTree = 1001, kSummary = 1002 };

  // The view of the process; nullptr until first use.
  static CUserRestoreView* Existing();
  static CUserRestoreView& Get();

  // Binds the view to `node`, fills the tree from its user's backups and shows it.
  // False (the server's text shown) when the files cannot be read.
  bool Bind(CSUserTI* node);
  // The node the view is bound to (while shown); nullptr when none.
  CSUserTI* Bound() const;
  // Closes the view and forgets its node (the node's output view goes too).
  void Unbind();

  // One ticked file with the revision shown: its path (backslashes) and the revision
  // as "ddmmyyyy hhmmss".
  struct Entry {
    std::string path;
    std::string revision;
  };
  // The ticked files; a ticked folder stands for every file below it.
  std::vector<Entry> Ticked() const { return ticked_; }
  // Restores the ticked files on the server into Restore\<user> with the progress
  // window. 1 on success, 0 after the error box.
  int Restore();

  void OnChange(int id) override;
  void OnCancel() override;
  bool OnInitDialog() override { return true; }

 private:
  CUserRestoreView();
  // Ticks or clears a whole folder when its mark changed; then lists what is ticked.
  void Follow();
  void ListTicked();

  unsigned long handle_ = 0;
  std::vector<std::string> files_;
  std::vector<bool> lastMarks_;  // every tree entry, depth first
  std::vector<Entry> ticked_;
};
