// OstrelConsole: the running host. Owns the node tree, keeps the marks the plug-in
// sets until InvokeRefresh, the selection, the output view and the plug-in's
// settings, and connects the UI loop with the front end. One per process; every
// method runs on the UI thread.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "peers/console/host/frontend.h"
#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"
#include "peers/console/host/ui_queue.h"

class COstrelOutputView;

class OSTREL_API OstrelConsole {
 public:
  OstrelConsole(OstrelUiLoop& loop, OstrelFrontend& frontend);
  ~OstrelConsole();
  OstrelConsole(const OstrelConsole&) = delete;
  OstrelConsole& operator=(const OstrelConsole&) = delete;

  // The running console, its front end and loop; nullptr when none runs.
  static OstrelConsole* Current();
  static OstrelFrontend* CurrentFrontend();
  static OstrelUiLoop* CurrentLoop();
  // The live node with this handle; nullptr when destroyed or unknown.
  static COstrelTreeListItem* FindHandle(unsigned long handle);

  OstrelUiLoop& Loop() { return loop_; }
  OstrelFrontend& Frontend() { return frontend_; }

  // ---- The tree.
  void SetRoot(std::unique_ptr<COstrelTreeListItem> root);
  COstrelTreeListItem* Root() const { return root_.get(); }
  // Builds the node's children when they are wanted (GetItems). False when it fails.
  bool EnsureChildren(COstrelTreeListItem* node);
  // The node whose Id() is `path`, building children along the way; nullptr if none.
  COstrelTreeListItem* FindPath(const std::string& path);
  COstrelTreeListItem* Selected() const { return FindHandle(selected_); }
  // Selects the node: ItemSelected, the front end navigates. False for nullptr.
  bool Select(COstrelTreeListItem* node);
  // Selects the node at `path` (a leading ".../" stands for the top of the tree); false
  // when there is none.
  bool NavigateTo(const std::string& path);
  // Rows selected in the list of the selected node: the first hears of the whole
  // selection (ItemSelected) and its page is the one shown; the tree keeps its node.
  // False for an empty selection.
  bool SelectInList(COstrelTLItemList& selection);

  // The selected path is kept in the profile (section "Ostrel21", key "LastPath") and
  // selected again at the next start, building children on the way. RestoreSelection
  // is false when the path is gone.
  void RememberSelection();
  bool RestoreSelection();

  // ---- User actions from the front end.
  // Menu command on `selection` (its first node receives it). 1 when handled.
  int RunCommand(COstrelTLItemList& selection, int command);
  bool Rename(COstrelTreeListItem* node, const std::string& name);
  // Drag and drop of `items` on `target`: CanDrop, then Drop. False when refused.
  bool DropOn(COstrelTreeListItem* target, COstrelTLItemList& items, int operation);
  // Cut (kOstrelClipCut) or copy of the items to the host clipboard. False when the
  // items have no clipboard format or cannot be dragged.
  bool PutOnClipboard(COstrelTLItemList& items, int operation);
  // The menu `which` ("app", "ctrl", "tree", "list", "drop") of the node, with each
  // command's enabling and check from InitMenuInfo.
  // The application menu also carries the host's "Import server list..." in its
  // File menu (server_list_import.h).
  OstrelMenu Menu(COstrelTreeListItem* node, const std::string& which);

  // ---- Marks the plug-in sets; InvokeRefresh sends and clears them.
  void MarkCell(COstrelTreeListItem* node);
  void MarkList(COstrelTreeListItem* node);
  void MarkPage(COstrelTreeListItem* node);
  // Takes the node out of the tree now and destroys it after the current UI task.
  void MarkRemoved(COstrelTreeListItem* node, bool moveSelection);
  void InvokeRefresh();
  void InvalidateView(int flags);

  // ---- Output view.
  void SetOutputView(COstrelOutputView* view, int headerPosition, const std::string& caption,
                     int flag);
  void ShowOutputView(bool shown);
  COstrelOutputView* OutputView() const { return outputView_; }
  const std::string& OutputCaption() const { return outputCaption_; }
  bool OutputShown() const { return outputShown_; }

  // ---- Image lists: icon file per index, small (16) and large (32).
  void SetImage(int size, int index, const std::string& icon);
  std::string Image(int size, int index) const;

  // ---- Plug-in settings and shell services.
  void SetPluginFiles(const std::string& helpFile, const std::string& messageHelpFile);
  const std::string& MessageHelpFile() const { return messageHelpFile_; }
  const std::string& HelpFile() const { return helpFile_; }
  bool ShellOpen(const std::string& path);
  void Busy(bool busy);

 private:
  void Bury();

  OstrelUiLoop& loop_;
  OstrelFrontend& frontend_;
  std::unique_ptr<COstrelTreeListItem> root_;
  unsigned long selected_ = 0;
  std::set<unsigned long> cells_, lists_, pages_, removed_;
  std::vector<std::unique_ptr<COstrelTreeListItem>> graveyard_;
  bool buryPosted_ = false;
  COstrelOutputView* outputView_ = nullptr;
  std::string outputCaption_;
  bool outputShown_ = false;
  std::map<std::pair<int, int>, std::string> images_;
  std::string helpFile_, messageHelpFile_;
  int busy_ = 0;
};
