// COstrelTreeListItem: the host's node class, base of every plug-in node. The host
// owns every node; a node owns nothing of its children but asks the host to add,
// redraw and remove them. All node operations run on the UI thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peers/console/host/ostrel_api.h"

class COstrelTreeListItem;

// One cell of the tree or the list: icon numbers (normal, selected), text, flags.
struct OSTREL_API treeListViewInfo {
  int image = 0;
  int selectedImage = 0;
  std::string text;
  unsigned flags = 0;
};

// A node's HTML page: the template's path and the "Name=Value" lines it is handed.
struct OSTREL_API htmlViewInfo {
  std::string page;
  std::vector<std::string> lines;
};

// The nodes a command or a selection applies to (not owned).
class OSTREL_API COstrelTLItemList : public std::vector<COstrelTreeListItem*> {};

// One menu entry; a separator has command 0 and no text, a submenu has items.
struct OSTREL_API OstrelMenuItem {
  int command = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<OstrelMenuItem> items;
};
using OstrelMenu = std::vector<OstrelMenuItem>;

// A list column as ListColumns hands it over.
struct OSTREL_API OstrelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// One answer of a search (COstrelTreeListItem::Search): what was found, what kind of
// thing it is, where it lives (a server, an organization) and the tree path of the
// node that shows it.
struct OstrelSearchHit {
  std::string text, kind, where, path;
};

class OSTREL_API COstrelTreeListItem {
 public:
  // State flags: the host sets kChildrenWanted on a new node; LoadChildren clears it
  // and sets kChildrenBuilt once the children exist.
  enum : unsigned { kChildrenWanted = 2, kChildrenBuilt = 64 };
  // GetHtmlViewInfo kinds.
  enum : int { kNodePage = 1, kTutorialPage = 3 };
  // View modes: large icons, small icons, list, report; 4 is the page alone.
  enum : int { kLargeIcons = 0, kSmallIcons = 1, kList = 2, kReport = 3, kPageOnly = 4 };

  COstrelTreeListItem();
  virtual ~COstrelTreeListItem();
  COstrelTreeListItem(const COstrelTreeListItem&) = delete;
  COstrelTreeListItem& operator=(const COstrelTreeListItem&) = delete;

  // ---- Operations the host calls, in their slot order. Defaults do nothing useful.
  // The node's path: "parent path/name", the name alone at the top.
  virtual std::string Id();
  // Called once after creation; `name` is the caption (or a path when restored).
  virtual int Initialize(COstrelTreeListItem* parent, const std::string& name);
  virtual int Refresh();
  virtual int GetDefaultFilter();
  virtual int AppMenuInfo(OstrelMenu& menu);
  virtual int CtrlMenuInfo(OstrelMenu& menu);
  virtual int TreeMenuInfo(OstrelMenu& menu);
  virtual int ListMenuInfo(OstrelMenu& menu);
  virtual int DropMenuInfo(OstrelMenu& menu);
  virtual int InitMenuInfo(int command, int& enable, int& check, int flag);
  // `info` points into the node and stays valid until the node's next call.
  virtual int GetHtmlViewInfo(htmlViewInfo*& info, int kind);
  virtual int GetTreeViewInfo(treeListViewInfo*& info, int column);
  virtual int GetListViewInfo(treeListViewInfo*& info, int column, int flag);
  // Columns of this node's list: captions, widths in pixels, formats (0 left,
  // 1 right), column ids. Returns the number of columns.
  virtual int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                          std::vector<int>& formats, std::vector<int>& ids);
  virtual int HasTreeItems();
  // Makes the children exist (see the state flags). 0 on failure.
  virtual int GetItems(int flag);
  // Runs command `command` on the selection. 1 when handled.
  virtual int Command(COstrelTLItemList& selection, int command, int extra, void* data);
  // A page link other than ItemCommand and NavigateTo. 1 when handled.
  virtual int OnHTMLNavigate(const std::string& url);
  // `items` were dropped on this node with `operation` (1 copy, 2 move). 1 when taken.
  virtual int Drop(COstrelTLItemList& items, int operation);
  virtual int DropFiles(const std::vector<std::string>& files);
  virtual int GetClipboardFormat();
  virtual int CanDrag();
  virtual int CanDrop(COstrelTLItemList& items, int operation);
  virtual int CanDropFiles();
  virtual int GetContextHelpId();
  virtual int GetIcon();
  virtual int CanEdit();
  // The user renamed the node in place. 1 accepts `newName`.
  virtual int EndEdit(const std::string& newName);
  virtual int ItemSelected(COstrelTLItemList& selection);
  // <0, 0, >0 as this node sorts before, with, after `other` in `column`.
  virtual int Compare(COstrelTreeListItem* other, int column, int flag);
  virtual int SortTreeItems();
  virtual int HasViewMode(int mode);
  virtual int SetViewMode(int mode);
  virtual int GetViewMode();
  virtual int GetViewModeExtendedStyle();
  virtual int GetCustomView();
  virtual int GetFrameMargins(OstrelRect& rect, int& flag);
  // The front end's search box asks the root node: the hits for `query` (at most
  // `limit`), replacing `hits`. Returns 1 when the node searches, 0 (the default) when
  // it does not.
  virtual int Search(const std::string& query, size_t limit, std::vector<OstrelSearchHit>& hits);
  // The six operations every plug-in supplies (its settings, read by every node).
  virtual int GetImageListOffset() = 0;
  virtual std::string GetPluginName() = 0;
  virtual void* GetResourceHandle() = 0;
  virtual std::string GetMessageHelpFile() = 0;
  virtual std::string GetHelpFile() = 0;
  virtual std::string GetPluginCaption(int id) = 0;

  // ---- Host services on a node.
  void SetInvalid();       // redraw the node's cell at the next InvokeRefresh
  void SetListInvalid();   // its children changed: the list is read again
  void SetListUpdated();   // its list cells changed, the set of children did not
  void SetRedraw();        // the node's page is drawn again
  void SetDeleted();       // the object is gone: the node leaves the tree and is destroyed
  void SetRemoved();       // the node leaves the tree and is destroyed; no selection change
  // Selects the node at `path` (a tree path of Id()s), building children on the way.
  // 1 when found.
  int NavigateTo(const std::string& path);
  COstrelTreeListItem* GetParent() const { return parent_; }
  // Puts `icon` (a picture file) at `index` of the small (size 16) or large (32) list.
  int ModifyImageList(int size, int index, const std::string& icon);

  // ---- Host services for the whole view (static).
  // Sends the redraws marked since the last refresh to the front end.
  static void InvokeRefresh();
  // The whole view is drawn again (flag 2: the list and the page).
  static void InvalidateView(int flags);
  // Selects the node at `path`, then the item `item` of its list (may be "").
  static void ExploreFrom(const std::string& path, const std::string& item);
  // Opens `view` below the list (nullptr removes it) with its caption; `headerPosition`
  // and `flag` are kept for the front end. The view must outlive its display.
  static void SetOutputView(class COstrelOutputView* view, int headerPosition,
                            const std::string& caption, int flag);
  static void ShowOutputView(int flag);

  // ---- Children, owned by the host through this node.
  COstrelTreeListItem* AddChild(std::unique_ptr<COstrelTreeListItem> child);
  COstrelTreeListItem* InsertChild(size_t position, std::unique_ptr<COstrelTreeListItem> child);
  // Inserts many children in one pass: each goes before the child that stood at its
  // position before the call (past the end: appended); positions must not decrease,
  // and children of one position keep their order.
  void InsertChildren(std::vector<std::pair<size_t, std::unique_ptr<COstrelTreeListItem>>> placed);
  size_t ChildCount() const { return children_.size(); }
  COstrelTreeListItem* Child(size_t index) const { return children_[index].get(); }
  // Takes the child out of this node and hands it over. nullptr when not a child.
  std::unique_ptr<COstrelTreeListItem> DetachChild(COstrelTreeListItem* child);

  unsigned GetState() const { return state_; }
  void SetState(unsigned flags) { state_ |= flags; }
  void ClearState(unsigned flags) { state_ &= ~flags; }

  // The host's number for this node, unique in the process (front-end handle).
  unsigned long Handle() const { return handle_; }

 private:
  COstrelTreeListItem* parent_ = nullptr;
  std::vector<std::unique_ptr<COstrelTreeListItem>> children_;
  unsigned state_ = kChildrenWanted;
  unsigned long handle_;
};
