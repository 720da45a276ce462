// CServerTI: the node of one listed backup server under the root. It owns the
// connection (an SFCServer) while connected, logs on with remembered or entered
// credentials, relays the server's events to the nodes below it, builds the fixed
// children, and carries the server-wide commands and reports. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "peers/console/dialogs/reports/report_kind.h"
#include "peers/console/envs/env.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/plugin_node.h"
#include "plugin/framework/server_context.h"
#include "plugin/server/server_events.h"

class CServerTI : public CPluginNode, public IServerContext {
 public:
  // GetHtmlViewInfo's kind for the splash page.
  static constexpr int kSplashPage = 2;
  // Icons of the connected and the locked (not connected) server.
  static constexpr int kIconConnected = 37;  // rwserver.ico
  static constexpr int kIconLocked = 38;     // rwserverLock.ico

  CServerTI();
  // Unsubscribes, closes the connection and marks the server not connected.
  ~CServerTI() override;

  // ---- Host operations.
  // `path`'s last part is the host; port and comment come from the server list entry
  // of exactly that host. Does not connect: the first selection does.
  int Initialize(COstrelTreeListItem* parent, const std::string& path) override;
  // The first selection after creation (and every second one after it) connects and
  // builds the children; the selection right after a disconnect does not.
  int ItemSelected(COstrelTLItemList& selection) override;
  // Handles a lost connection, then makes the next waiting event the current one.
  int Refresh() override;
  int GetIcon() override;
  // Column 1 the name, 2 the port, 3 the comment; the icon shows the connection.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  // Kind 1 the node page, 2 the splash page (locked while not connected), 3 tutorial.
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  int HasTreeItems() override { return 1; }
  // The children's list: one column, their names.
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int AppMenuInfo(OstrelMenu& menu) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;

  // ---- Plug-in operations.
  // Builds My Organization, All Configurations, All Backup Sets, Monitoring, Server
  // Configuration (not for a restricted logon) and Tools. 0 when the server does not
  // answer. Nothing while not connected.
  int LoadChildren() override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
  // A description of the child folders that show one (All Backup Sets, ...).
  std::string GetFolderText(const std::string& name) override;

  // ---- Server events (ISubscriber), from the environment on the UI thread.
  // 1 taken, 0 refused (offered again later).
  int OnEventText(int event, const std::string& text) override;
  void OnEvent(int event) override;

  // ---- IServerContext.
  SFCServer* GetServer() override { return server_.get(); }
  SFCOrganization* GetRootOrganization() override { return root_; }
  CServerEnv* GetServerEnv() override { return env_.get(); }
  int GetLoginResult() const override { return loginResult_; }
  CPluginNode* GetServerNode() override { return this; }
  std::string GetHostName() const override { return host_; }
  unsigned GetPort() const override { return port_; }
  void SetFirstLogin(const std::string& user, const std::string& password) override;

  // ---- Connection.
  // Drops a previous connection, logs on and subscribes. 1 when connected.
  int OpenConnection();
  // Closes the connection, removes the children and forgets the first-selection state.
  void Disconnect();
  bool IsConnected() const { return connected_; }
  const std::string& GetComment() const { return comment_; }

  // Runs report `kind` on the whole server: options dialog, worker, the result opened.
  void RunReport(ReportKind kind);

 private:
  // Marks the node, its row in the parent's list and its page for a redraw.
  void MarkChanged();
  // Ends the environment's subscriptions and events, then the connection.
  void DropConnection();
  // Marks the node for a redraw and asks for the Refresh that takes the next event
  // (the host redraws without calling Refresh, so the node asks for it itself).
  void Redraw();
  // Passes an event on to the nodes below (subscribers of the environment).
  void Relay(int event, const std::string& text);
  void ConnectionLost();
  // The new-server sheet in mode edit; on OK a new node takes this one's place.
  void EditEntry();
  // The client installer wizard (CPropSheet mode 1) on this server.
  void RunClientInstaller();
  void RemoveEntry();

  // Connection.
  std::unique_ptr<SFCServer> server_;
  // Declared after server_, so that it goes first: its events stop before the
  // connection closes.
  std::unique_ptr<CServerEnv> env_;
  SFCOrganization* root_ = nullptr;
  std::string subscriberKey_;
  bool connected_ = false;
  // Where and who.
  std::string host_, comment_;
  unsigned port_ = 0;
  // Children and selection.
  bool loadChildrenAtConnect_ = false;  // true for nodes the host restored from a path
  bool firstSelection_ = true;
  bool loadingTree_ = false;
  // Logon.
  std::string firstUser_, firstPassword_;
  int loginResult_ = 0;
  // Events.
  bool connectionLost_ = false;
  bool refreshPosted_ = false;
  CServerEventState events_;
};
