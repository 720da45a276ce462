// CSOrganizationTI: an organization of a server's tree ("My Organization" at the top)
// with its organizations and users as children; CSUserTI: one user. Both keep a
// pointer into the server's object-model tree, which outlives them while the server
// node is connected.
#pragma once

#include <functional>
#include <string>

#include "peers/console/dialogs/reports/report_kind.h"
#include "plugin/framework/plugin_node.h"

class SFCOrganization;
class SFCOrgNode;
class SFCUser;
class CServerEnv;
class CSUserTI;

class CSOrganizationTI : public CPluginNode {
 public:
  CSOrganizationTI();
  ~CSOrganizationTI() override;

  // A child organization shows `organization` (not owned). Without one the node is the
  // top ("My Organization") and shows the server's root organization.
  void Attach(SFCOrganization* organization) { organization_ = organization; }
  // The organization shown; nullptr while the server is not connected.
  SFCOrganization* GetOrganization();
  bool IsTop() const { return organization_ == nullptr || top_; }

  // ---- Host operations.
  int Refresh() override;
  int LoadChildren() override;
  // Organizations hold organizations and users: they show in the tree.
  int HasTreeItems() override { return 1; }
  int GetIcon() override;
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int CanEdit() override;
  int EndEdit(const std::string& newName) override;
  int CanDrag() override;
  int GetClipboardFormat() override;
  int CanDrop(COstrelTLItemList& items, int operation) override;
  int Drop(COstrelTLItemList& items, int operation) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // ---- Server events (the top node subscribes; it passes a user's events on).
  void OnEvent(int event) override;
  int OnEventText(int event, const std::string& text) override;
  void OnEventInfo(int event, const std::string& text) override;

  // Makes the children those of the organization as the object model holds it now:
  // vanished ones leave, new ones come in sorted, renamed ones follow; built child
  // organizations follow too. Marks the list for the host.
  void SyncChildren();
  // True while the server has no connection or this node or an ancestor up to the
  // top loads its children.
  bool TreeBusy();
  // True when the server's connection is gone under this node: the nearest ancestor
  // that still has one is then redrawn.
  bool IsStale();
  bool IsLoading() const { return loading_; }
  // The last tree event with its text (22 to 25), for the page.
  int LastEvent() const { return lastEvent_; }
  const std::string& EventText(int which) const { return eventTexts_[which]; }

  // The user node below this one (built children only) named `name`; nullptr if none.
  CSUserTI* FindUserNode(const std::string& name);

 private:
  void Subscribe();
  // Runs `work` on this node as a later UI task, if the node still exists then.
  void Later(std::function<void(CSOrganizationTI&)> work);
  // Reads the server's tree again and brings every built organization node in line.
  void RefreshTree();
  void ShowError(const std::string& text);
  int DeleteSelected(COstrelTLItemList& selection);
  int Delete();
  int NewOrganization();
  int NewUser();
  int Properties();
  int Paste();
  int Report(ReportKind kind);
  // Moves (or, from another server, copies) the organization and user nodes `items`
  // here; assigns a configuration node's configuration. 1 when anything was done.
  int Take(COstrelTLItemList& items);
  bool Refused(CPluginNode* item);
  int AssignDropped(CPluginNode* configuration);
  int MoveHere(CPluginNode* item);
  int CopyUserFromServer(CPluginNode* item);
  void RereadAfterMove(CPluginNode* item);

  SFCOrganization* organization_ = nullptr;
  bool top_ = false;
  bool loading_ = false;
  bool suppressNextEvent_ = false;
  bool treeRefreshPending_ = false;
  int lastEvent_ = 0;
  std::string eventTexts_[2];
  CServerEnv* subscribedEnv_ = nullptr;
  std::string subscriptionKey_;
};
