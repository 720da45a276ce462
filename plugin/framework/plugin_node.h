// CPluginNode: what every node of the plug-in shares: a name (caption and subscriber
// key), a view mode, the lines of its HTML page, its owning server, and the host
// defaults that classes override as they need.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/console/envs/subscriber.h"
#include "plugin/framework/plugin_base.h"

class IServerContext;

// Commands every node knows.
enum : int { kCmdPluginDisabled = 35097, kCmdRefresh = 40007 };
// The plug-in's main menu.
constexpr int kMenuPlugin = 1001;

class CPluginNode : public COstrelPluginBase, public ISubscriber {
 public:
  CPluginNode() = default;
  ~CPluginNode() override = default;

  // ---- Host operations.
  // The parent's Id, "/", the name; the name alone at the top.
  std::string Id() override;
  // Takes the last part of `name` (a whole path when the host restores a node).
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;
  int AppMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Handles kCmdRefresh only: the children are read again.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // Kind 1: the node page; kind 3: the tutorial page with the navigation lines.
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  int GetTreeViewInfo(treeListViewInfo*& info, int column) override;
  // Column 1: the name (icon GetIcon()).
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  // One "Name" column (id 1, the child's name): what a folder of child nodes shows in
  // the report view unless it has columns of its own.
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // Calls LoadChildren under a wait cursor while the host wants children.
  int GetItems(int flag) override;
  int HasViewMode(int mode) override;
  // The stored mode; an unsupported one is first replaced by 3.
  int GetViewMode() override;
  // Stores a supported mode, invalidates the view and refreshes.
  int SetViewMode(int mode) override;
  // Left 150, top 84; left 0 in view mode 4.
  int GetFrameMargins(OstrelRect& rect, int& flag) override;
  int Compare(COstrelTreeListItem* other, int column, int flag) override;

  // ---- Plug-in operations.
  // Builds the child nodes. 0 on failure.
  virtual int LoadChildren() { return 1; }
  // Caption, image file and comment of the node page.
  virtual void GetPageData(std::string& caption, std::string& image, std::string& comment);

  // ---- ISubscriber defaults.
  virtual std::string GetKey() { return name_; }
  void OnEvent(int) override {}
  int OnEventText(int, const std::string&) override { return 1; }
  virtual void OnEventInfo(int, const std::string&) {}
  virtual std::string GetFolderText(const std::string&) { return ""; }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  // The server node this node belongs to (not owned); nullptr above the servers.
  IServerContext* GetOwner() const { return owner_; }
  void SetOwner(IServerContext* owner) { owner_ = owner; }

  // Inserts `child` among the children in name order (case-insensitive); a child of
  // an equal name is not inserted and nullptr is returned.
  CPluginNode* InsertSorted(std::unique_ptr<CPluginNode> child);
  // The same for many children at once, in O(n log n) for a list of thousands: the
  // result is that of inserting them one by one in the given order (the first of
  // equal names is kept). Returns the number inserted.
  size_t InsertSorted(std::vector<std::unique_ptr<CPluginNode>> children);
  // Moves `child` (one of the children, renamed) to its place in name order, after any
  // child of an equal name, and marks the list changed.
  void PlaceSorted(CPluginNode* child);

 private:
  // The index before which a child named `name` goes: that of the first child whose
  // name is greater without regard to case. `equal` tells whether one of that name came
  // before it.
  size_t SortedPosition(const std::string& name, bool& equal);

 protected:
  // A command on several selected nodes reaches the first; when this node is that
  // first one (or nothing is selected), it runs the command on the other nodes too.
  void PassOnToSelection(COstrelTLItemList& selection, int command, int extra, void* data);
  // Fills page_ with the node page (frame, or frame header in view mode 3).
  void BuildNodePage();
  // Appends the navigation lines of the tutorial page to page_.
  void AppendNavigationLines();

  htmlViewInfo page_;
  std::string name_;
  int viewMode_ = kReport;
  IServerContext* owner_ = nullptr;
  treeListViewInfo cell_;
};
